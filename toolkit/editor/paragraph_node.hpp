#pragma once

#include <memory>

#include "toolkit/editor/text_node.hpp"

namespace tk::editor {

// A paragraph; its block type (heading, blockquote, code, a program's own) and
// alignment are metadata.
class ParagraphNode final : public TextNode {
 public:
  ParagraphNode(std::string id, AttributedText text, NodeMetadata metadata = {})
      : TextNode(std::move(id), std::move(text), std::move(metadata)) {}

  static std::shared_ptr<const ParagraphNode> make(std::string id, AttributedText text, NodeMetadata metadata = {}) {
    return std::make_shared<const ParagraphNode>(std::move(id), std::move(text), std::move(metadata));
  }

  TextNodePtr copyWithText(AttributedText text) const override { return make(id(), std::move(text), metadata()); }
  NodePtr copyWithMetadata(NodeMetadata metadata) const override { return make(id(), text(), std::move(metadata)); }
};

}  // namespace tk::editor
