#pragma once

#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "toolkit/editor/document.hpp"
#include "toolkit/editor/document_selection.hpp"
#include "toolkit/editor/edit_request.hpp"
#include "toolkit/editor/text_node.hpp"

namespace tk::editor {

// Readable failures: "p1@2..p1@9", a block end as "hr:up" or "hr:down".
inline void PrintTo(const DocumentPosition& p, std::ostream* os) {
  if (const auto* t = p.textPosition()) {
    *os << p.nodeId << "@" << t->offset;
  } else {
    const auto side = std::get<UpstreamDownstreamNodePosition>(p.nodePosition).affinity;
    *os << p.nodeId << (side == TextAffinity::upstream ? ":up" : ":down");
  }
}
inline void PrintTo(const DocumentSelection& s, std::ostream* os) {
  PrintTo(s.base, os);
  *os << "..";
  PrintTo(s.extent, os);
}

}  // namespace tk::editor

// What the view tests read back: the requests an editor was asked to run, and
// the texts of a document.
namespace tk::editor::view_test {

// The request's kind, with the text or node it names where that tells cases apart.
inline std::string requestName(const EditRequest& request) {
  return std::visit(
      [](const auto& r) -> std::string {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, requests::InsertText>) return "InsertText(" + r.text + ")";
        if constexpr (std::is_same_v<R, requests::InsertNewline>) return "InsertNewline";
        if constexpr (std::is_same_v<R, requests::DeleteContent>) return "DeleteContent";
        if constexpr (std::is_same_v<R, requests::ChangeSelection>) return "ChangeSelection";
        if constexpr (std::is_same_v<R, requests::DeleteUpstreamAtBeginningOfNode>) {
          return "DeleteUpstreamAtBeginningOfNode(" + r.nodeId + ")";
        }
        return "other";
      },
      request);
}

// Each node's text, a block as "[id]".
inline std::vector<std::string> texts(const Document& document) {
  std::vector<std::string> out;
  for (const auto& node : document.nodes()) {
    const auto text = std::dynamic_pointer_cast<const TextNode>(node);
    out.push_back(text ? text->text().text() : "[" + node->id() + "]");
  }
  return out;
}

}  // namespace tk::editor::view_test
