/*
 * The common base of nodes that carry text, through which document code reads the text, finds its
 * ends and derives an edited node.
 */
#pragma once

#include <memory>

#include "toolkit/editor/attributed_text.hpp"
#include "toolkit/editor/document_node.hpp"

namespace tk::editor {

class TextNode;
using TextNodePtr = std::shared_ptr<const TextNode>;

// A node whose content is attributed text: paragraphs, list items, tasks.
class TextNode : public DocumentNode {
 public:
  const AttributedText& text() const noexcept { return _text; }
  // Nodes are shared as const, so changed text means a new node, built by the subclass.
  virtual TextNodePtr copyWithText(AttributedText text) const = 0;

  NodePosition beginningPosition() const override { return TextNodePosition{0}; }
  // One past the last unit; for empty text both ends are offset 0.
  NodePosition endPosition() const override { return TextNodePosition{_text.length()}; }
  tl::expected<std::optional<std::string>, std::string> copyContent(const NodeSelection& selection) const override;

 protected:
  TextNode(std::string id, AttributedText text, NodeMetadata metadata)
      : DocumentNode(std::move(id), std::move(metadata)), _text(std::move(text)) {}
  bool sameContent(const DocumentNode& other) const override;

 private:
  AttributedText _text;
};

}  // namespace tk::editor
