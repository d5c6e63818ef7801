#pragma once

#include <string>

#include "toolkit/editor/node_position.hpp"

namespace tk::editor {

// A place in a document: a node and a position within it.
struct DocumentPosition {
  std::string nodeId;
  NodePosition nodePosition;

  static DocumentPosition text(std::string nodeId, int offset, TextAffinity affinity = TextAffinity::downstream) {
    return {std::move(nodeId), TextNodePosition{offset, affinity}};
  }
  static DocumentPosition upstream(std::string nodeId) {
    return {std::move(nodeId), UpstreamDownstreamNodePosition::upstream()};
  }
  static DocumentPosition downstream(std::string nodeId) {
    return {std::move(nodeId), UpstreamDownstreamNodePosition::downstream()};
  }
  // The text offset, when the position is in text.
  const TextNodePosition* textPosition() const { return std::get_if<TextNodePosition>(&nodePosition); }

  friend bool operator==(const DocumentPosition&, const DocumentPosition&) = default;
};

}  // namespace tk::editor
