#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/ui/focus/focus_node.hpp"

namespace quorvel {

// One table cell on screen. `commit` writes the table's edited rows into its
// node (what a loss of focus does).
struct SheetContentEditionTableCellFocusHandle {
  int row = 0;
  int column = 0;
  std::shared_ptr<tk::FocusNode> focusNode;
  std::function<void()> commit;
};

// The table cells on screen, by table node id. Process-wide, so the editor's
// handlers, operations and toolbar can tell whether a cell has the keyboard.
class SheetContentEditionTableFocusRegistry {
 public:
  static SheetContentEditionTableFocusRegistry& instance();

  // Replaces the handle at the same row and column.
  void registerCell(SheetContentEditionTableCellFocusHandle handle, const std::string& nodeId);
  // With `owner`, only when the cell registered there is still that one.
  void unregisterCell(std::string_view nodeId, int row, int column, const tk::FocusNode* owner = nullptr);
  bool hasFocusedCell() const;
  bool hasFocusedCell(std::string_view nodeId) const;
  void unfocusAllCells();
  void unfocusCellsForNode(std::string_view nodeId);
  // A focused cell's text reaches its node only when the cell loses focus:
  // saves and the unsaved-changes test write it first.
  void commitFocusedCells();
  std::size_t cellCount(std::string_view nodeId) const;

 private:
  SheetContentEditionTableFocusRegistry() = default;

  std::map<std::string, std::vector<SheetContentEditionTableCellFocusHandle>, std::less<>> _cells;
};

}  // namespace quorvel
