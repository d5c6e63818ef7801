/*
 * Picks the toolbar's answer to a selection change from the current row, the selection and the
 * text type, holding no state.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_toolbar_mode.hpp"

namespace quorvel {

SheetContentEditionToolbarModeUpdate sheetContentEditionToolbarModeUpdate(
    SheetContentEditionMode current, const std::optional<tk::editor::DocumentSelection>& selection,
    SheetContentEditionTextType currentTextType) {
  using Mode = SheetContentEditionMode;
  using Type = SheetContentEditionTextType;
  if (current == Mode::stylingSection) return {.rebuild = true};
  if (selection && !selection->isCollapsed()) {
    const bool words = currentTextType == Type::paragraph || currentTextType == Type::unorderedListItem ||
                       currentTextType == Type::orderedListItem;
    // Words selected in a heading while the classic row shows want classic again, so the answer is
    // a rebuild without a switch.
    const Mode wanted = words ? Mode::stylingWords : Mode::classic;
    if (wanted == current) return {.rebuild = true};
    return {.switchTo = wanted};
  }
  if (current != Mode::classic) return {.switchTo = Mode::classic};
  return {};
}

}  // namespace quorvel
