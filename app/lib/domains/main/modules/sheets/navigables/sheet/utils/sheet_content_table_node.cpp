/*
 * Keeps a table as one block of the editor's document and turns it into pipe-table text for
 * copying. A change yields a new node under the same id, and each copy passes through the
 * constructor, which stamps the block type again.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"

namespace quorvel {

namespace sheet_content_table_node_detail {
tk::editor::NodeMetadata withTableType(tk::editor::NodeMetadata metadata) {
  // Overwrites rather than inserts, so metadata handed to copyWithMetadata with another block
  // type, or none, still ends up as a table.
  metadata.insert_or_assign(std::string(tk::editor::metadata_keys::blockType),
                            std::string(sheet_content_block_types::table));
  return metadata;
}
}  // namespace sheet_content_table_node_detail

SheetContentTableNode::SheetContentTableNode(std::string id, Rows rows, tk::editor::NodeMetadata metadata)
    : BlockNode(std::move(id), sheet_content_table_node_detail::withTableType(std::move(metadata))),
      _rows(std::move(rows)) {}

std::shared_ptr<const SheetContentTableNode> SheetContentTableNode::createDefault() {
  return make(tk::editor::newNodeId(), Rows{{"", ""}, {"", ""}});
}

std::shared_ptr<const SheetContentTableNode> SheetContentTableNode::copyWithRows(Rows rows) const {
  return make(id(), std::move(rows), metadata());
}

tk::editor::NodePtr SheetContentTableNode::copyWithMetadata(tk::editor::NodeMetadata metadata) const {
  return make(id(), _rows, std::move(metadata));
}

tl::expected<std::optional<std::string>, std::string> SheetContentTableNode::copyContent(
    const tk::editor::NodeSelection& selection) const {
  const auto* node = std::get_if<tk::editor::UpstreamDownstreamNodeSelection>(&selection);
  if (node == nullptr) {
    return tl::make_unexpected(
        std::string("a table node can copy content only from an upstream/downstream node selection"));
  }
  // An empty optional inside a successful result: nothing to copy, as distinct from the error
  // above.
  if (node->isCollapsed()) return std::optional<std::string>{};
  return std::optional<std::string>{serializeRowsToMarkdown(_rows)};
}

bool SheetContentTableNode::sameContent(const tk::editor::DocumentNode& other) const {
  // The cast is unchecked, so `other` must already be a table node. Rows compare as stored: {"a"}
  // and {"a", ""} differ.
  return _rows == static_cast<const SheetContentTableNode&>(other)._rows;
}

}  // namespace quorvel
