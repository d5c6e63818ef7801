#pragma once

#include "toolkit/editor/editor.hpp"

namespace quorvel {

// A quote never merges with a neighbour: a merge with it, or Backspace at the
// start of the block after it, removes the quote and keeps the caret where the
// user was. A selection change left over from deleting the caret's block is
// dropped.
tk::editor::EditCommandPtr sheetContentEditionQuoteEditRequestHandler(tk::editor::Editor& editor,
                                                                      const tk::editor::EditRequest& request);

}  // namespace quorvel
