#pragma once

#include <optional>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_mode.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_text_type.hpp"
#include "toolkit/editor/document_selection.hpp"

namespace quorvel {

// What the toolbar does when the editor's selection changes: switch to
// another row, rebuild its row (marks may have changed), or nothing.
struct SheetContentEditionToolbarModeUpdate {
  std::optional<SheetContentEditionMode> switchTo;
  bool rebuild = false;
  friend bool operator==(const SheetContentEditionToolbarModeUpdate&,
                         const SheetContentEditionToolbarModeUpdate&) = default;
};

// Words selected in a paragraph or a list item give the word row; any other
// selection, or none, the classic row. The section row is left alone.
SheetContentEditionToolbarModeUpdate sheetContentEditionToolbarModeUpdate(
    SheetContentEditionMode current, const std::optional<tk::editor::DocumentSelection>& selection,
    SheetContentEditionTextType currentTextType);

}  // namespace quorvel
