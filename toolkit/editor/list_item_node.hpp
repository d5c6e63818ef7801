/*
 * Text node that adds an ordered or unordered type and a nesting depth. Instances are shared as
 * const, so a change means building a new node through make. Each copy method keeps the id, which
 * lets the copy stand in for the original in a document.
 */
#pragma once

#include <memory>

#include "toolkit/editor/text_node.hpp"

namespace tk::editor {

enum class ListItemType { ordered, unordered };

class ListItemNode final : public TextNode {
 public:
  // A negative indent is stored as 0, also when it comes in through copyWith, so indent() is 0 or
  // more.
  ListItemNode(std::string id, ListItemType type, AttributedText text, int indent = 0, NodeMetadata metadata = {})
      : TextNode(std::move(id), std::move(text), std::move(metadata)), _type(type), _indent(indent < 0 ? 0 : indent) {}

  static std::shared_ptr<const ListItemNode> make(std::string id, ListItemType type, AttributedText text, int indent = 0,
                                                  NodeMetadata metadata = {}) {
    return std::make_shared<const ListItemNode>(std::move(id), type, std::move(text), indent, std::move(metadata));
  }

  ListItemType type() const noexcept { return _type; }
  // Nesting depth, 0 at the top level.
  int indent() const noexcept { return _indent; }

  TextNodePtr copyWithText(AttributedText text) const override {
    return make(id(), _type, std::move(text), _indent, metadata());
  }
  NodePtr copyWithMetadata(NodeMetadata metadata) const override {
    return make(id(), _type, text(), _indent, std::move(metadata));
  }
  // Takes both values anew but keeps text and metadata; pass the current type or indent to leave
  // it unchanged.
  std::shared_ptr<const ListItemNode> copyWith(ListItemType type, int indent) const {
    return make(id(), type, text(), indent, metadata());
  }

 protected:
  bool sameContent(const DocumentNode& other) const override;

 private:
  ListItemType _type;
  int _indent;
};

}  // namespace tk::editor
