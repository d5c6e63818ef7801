/*
 * A block node that carries nothing beyond its id and metadata, made through `make` as a shared
 * const object.
 */
#pragma once

#include <memory>

#include "toolkit/editor/block_node.hpp"

namespace tk::editor {

class HorizontalRuleNode final : public BlockNode {
 public:
  explicit HorizontalRuleNode(std::string id, NodeMetadata metadata = {})
      : BlockNode(std::move(id), std::move(metadata)) {}

  static std::shared_ptr<const HorizontalRuleNode> make(std::string id, NodeMetadata metadata = {}) {
    return std::make_shared<const HorizontalRuleNode>(std::move(id), std::move(metadata));
  }

  NodePtr copyWithMetadata(NodeMetadata metadata) const override { return make(id(), std::move(metadata)); }

 protected:
  // There are no fields to compare, so the argument is not looked at.
  bool sameContent(const DocumentNode&) const override { return true; }
};

}  // namespace tk::editor
