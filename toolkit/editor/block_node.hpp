#pragma once

#include "toolkit/editor/document_node.hpp"

namespace tk::editor {

// A block without text (a picture, a rule, a program's own kind such as a
// table). The caret sits before or after it; it is selected whole.
class BlockNode : public DocumentNode {
 public:
  NodePosition beginningPosition() const override { return UpstreamDownstreamNodePosition::upstream(); }
  NodePosition endPosition() const override { return UpstreamDownstreamNodePosition::downstream(); }
  // Nothing by default; program kinds with copyable content override it.
  tl::expected<std::optional<std::string>, std::string> copyContent(const NodeSelection& selection) const override;

 protected:
  BlockNode(std::string id, NodeMetadata metadata) : DocumentNode(std::move(id), std::move(metadata)) {}
};

}  // namespace tk::editor
