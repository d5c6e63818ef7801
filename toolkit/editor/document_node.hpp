#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "toolkit/editor/node_metadata.hpp"
#include "toolkit/editor/node_position.hpp"

namespace tk::editor {

class DocumentNode;
using NodePtr = std::shared_ptr<const DocumentNode>;

// One block of a document: immutable, shared between document versions, equal
// by value (kind, id, metadata and content).
class DocumentNode {
 public:
  virtual ~DocumentNode() = default;

  const std::string& id() const noexcept { return _id; }
  const NodeMetadata& metadata() const noexcept { return _metadata; }
  std::optional<std::string> metadataString(std::string_view key) const;
  // The same without a copy, valid while the node lives (writers read it per node).
  std::optional<std::string_view> metadataStringView(std::string_view key) const;
  std::optional<std::string> blockType() const { return metadataString(metadata_keys::blockType); }
  std::optional<std::string_view> blockTypeView() const { return metadataStringView(metadata_keys::blockType); }
  // False only when the metadata says so: such a node survives deletions.
  bool isDeletable() const;

  virtual NodePosition beginningPosition() const = 0;
  virtual NodePosition endPosition() const = 0;
  // The node with other metadata (same id and content).
  virtual NodePtr copyWithMetadata(NodeMetadata metadata) const = 0;
  // The node's text for the clipboard for a selection inside it, or none. A
  // selection of a kind the node does not hold is an error.
  virtual tl::expected<std::optional<std::string>, std::string> copyContent(const NodeSelection& selection) const = 0;

  bool equals(const DocumentNode& other) const;
  friend bool operator==(const DocumentNode& a, const DocumentNode& b) { return a.equals(b); }

 protected:
  DocumentNode(std::string id, NodeMetadata metadata) : _id(std::move(id)), _metadata(std::move(metadata)) {}
  DocumentNode(const DocumentNode&) = default;
  // Content equality of two nodes of the same dynamic type.
  virtual bool sameContent(const DocumentNode& other) const = 0;

 private:
  std::string _id;
  NodeMetadata _metadata;
};

// A new node id (a random UUID).
std::string newNodeId();

}  // namespace tk::editor
