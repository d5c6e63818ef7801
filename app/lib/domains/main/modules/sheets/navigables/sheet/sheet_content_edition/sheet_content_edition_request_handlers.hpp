#pragma once

#include "toolkit/editor/editor.hpp"

namespace quorvel {

// Handlers the editor asks before its own (in this order: read-only, quote,
// newline). A refused request is answered with a command that does nothing.

// Keeps typing, deleting and Return away from read-only blocks, and from the
// editor while a quote field or a table cell has the keyboard (Return in a
// quote field leaves the quote).
tk::editor::EditCommandPtr sheetContentEditionReadOnlyRequestHandler(tk::editor::Editor& editor,
                                                                     const tk::editor::EditRequest& request);
// Return in a heading of level 1 to 4 starts a plain paragraph; so does a line
// break typed in it (a heading holds one line).
tk::editor::EditCommandPtr sheetContentEditionInsertNewlineRequestHandler(tk::editor::Editor& editor,
                                                                          const tk::editor::EditRequest& request);
bool sheetContentEditionShouldBlockEditorRequestWhileExternalFieldIsFocused(const tk::editor::EditRequest& request);

}  // namespace quorvel
