#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/editor/editor.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct SheetContentEditionTableOptions {
  std::weak_ptr<tk::editor::Editor> editor;
  std::shared_ptr<tk::FocusNode> editorFocusNode;
  std::string nodeId;
  std::vector<std::vector<std::string>> rows;
};

// A table block: a grid of cell fields outside the editor's own text, with
// buttons to add a row or a column and to stop editing, then a strip that
// sends the caret below the table. Typed cells reach the node when a cell
// loses focus, when a row or column is added, or before a save; while a cell
// has focus the table's own rows lead, otherwise the node's.
class SheetContentEditionTable final : public tk::StatefulWidget {
 public:
  // The tap-region group of the cells; the editor's toolbar joins it, so a tap
  // there does not end the cell's editing.
  static constexpr const char* kTapRegionGroup = "sheetContentEditionTable";
  explicit SheetContentEditionTable(SheetContentEditionTableOptions options) : _options(std::move(options)) {}
  const SheetContentEditionTableOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  SheetContentEditionTableOptions _options;
};

}  // namespace quorvel
