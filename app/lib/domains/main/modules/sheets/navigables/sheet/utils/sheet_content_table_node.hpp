#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/editor/block_node.hpp"

namespace quorvel {

// A table block of the editor's document: rows of plain cell texts, the first
// being the header. The rows are kept as given; the table block keeps them
// rectangular.
class SheetContentTableNode final : public tk::editor::BlockNode {
 public:
  using Rows = std::vector<std::vector<std::string>>;

  // The metadata gains the block type "table".
  SheetContentTableNode(std::string id, Rows rows, tk::editor::NodeMetadata metadata = {});
  static std::shared_ptr<const SheetContentTableNode> make(std::string id, Rows rows,
                                                           tk::editor::NodeMetadata metadata = {}) {
    return std::make_shared<const SheetContentTableNode>(std::move(id), std::move(rows), std::move(metadata));
  }
  // A new id and two rows of two empty cells.
  static std::shared_ptr<const SheetContentTableNode> createDefault();

  const Rows& rows() const noexcept { return _rows; }
  std::shared_ptr<const SheetContentTableNode> copyWithRows(Rows rows) const;
  tk::editor::NodePtr copyWithMetadata(tk::editor::NodeMetadata metadata) const override;
  // The whole table as pipe-table text for an expanded node selection, nothing
  // for a collapsed one; a text selection is an error.
  tl::expected<std::optional<std::string>, std::string> copyContent(
      const tk::editor::NodeSelection& selection) const override;

 protected:
  bool sameContent(const tk::editor::DocumentNode& other) const override;

 private:
  Rows _rows;
};

}  // namespace quorvel
