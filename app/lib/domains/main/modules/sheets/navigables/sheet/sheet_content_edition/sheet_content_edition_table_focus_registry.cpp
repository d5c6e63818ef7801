/*
 * Keeps, for each table node id, the handles of its cells on screen, at most one per row and
 * column. Cells register and unregister themselves, and callers then ask whether one has the
 * keyboard, take the focus away or have its text written. Losing focus and committing can both
 * change the document and so the registry itself, which is why those paths work on copies instead
 * of on the live map.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"

#include <algorithm>

namespace quorvel {

SheetContentEditionTableFocusRegistry& SheetContentEditionTableFocusRegistry::instance() {
  static SheetContentEditionTableFocusRegistry registry;
  return registry;
}

void SheetContentEditionTableFocusRegistry::registerCell(SheetContentEditionTableCellFocusHandle handle,
                                                         const std::string& nodeId) {
  auto& cells = _cells[nodeId];
  // The old handle at this place goes first, so registering twice leaves one entry and the latest
  // focus node and commit win.
  std::erase_if(cells, [&](const auto& h) { return h.row == handle.row && h.column == handle.column; });
  cells.push_back(std::move(handle));
}

void SheetContentEditionTableFocusRegistry::unregisterCell(std::string_view nodeId, int row, int column,
                                                           const tk::FocusNode* owner) {
  const auto it = _cells.find(nodeId);
  if (it == _cells.end()) return;
  std::erase_if(it->second, [&](const auto& h) {
    // A replaced cell may unregister after its successor has registered at the same place: its own
    // focus node no longer matches, so the new handle stays.
    return h.row == row && h.column == column && (owner == nullptr || h.focusNode.get() == owner);
  });
  if (it->second.empty()) _cells.erase(it);
}

bool SheetContentEditionTableFocusRegistry::hasFocusedCell() const {
  for (const auto& [id, cells] : _cells) {
    for (const auto& cell : cells) {
      if (cell.focusNode && cell.focusNode->hasFocus()) return true;
    }
  }
  return false;
}

bool SheetContentEditionTableFocusRegistry::hasFocusedCell(std::string_view nodeId) const {
  const auto it = _cells.find(nodeId);
  if (it == _cells.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [](const auto& cell) { return cell.focusNode && cell.focusNode->hasFocus(); });
}

void SheetContentEditionTableFocusRegistry::unfocusAllCells() {
  // The ids are copied because unfocusing can add or erase map entries; an id gone by its turn is
  // simply not found.
  std::vector<std::string> ids;
  for (const auto& [id, cells] : _cells) ids.push_back(id);
  for (const auto& id : ids) unfocusCellsForNode(id);
}

void SheetContentEditionTableFocusRegistry::unfocusCellsForNode(std::string_view nodeId) {
  const auto it = _cells.find(nodeId);
  if (it == _cells.end()) return;
  const auto cells = it->second;  // a cell losing focus may rebuild its table
  for (const auto& cell : cells) {
    if (cell.focusNode && cell.focusNode->hasFocus()) cell.focusNode->unfocus();
  }
}

void SheetContentEditionTableFocusRegistry::commitFocusedCells() {
  // Commits are gathered first and run after the loops, since writing rows into a node may rebuild
  // its table and change the map being walked.
  std::vector<std::function<void()>> commits;
  for (const auto& [id, cells] : _cells) {
    for (const auto& cell : cells) {
      if (cell.focusNode && cell.focusNode->hasFocus() && cell.commit) commits.push_back(cell.commit);
    }
  }
  for (const auto& commit : commits) commit();
}

std::size_t SheetContentEditionTableFocusRegistry::cellCount(std::string_view nodeId) const {
  const auto it = _cells.find(nodeId);
  return it == _cells.end() ? 0 : it->second.size();
}

}  // namespace quorvel
