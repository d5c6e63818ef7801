#pragma once

#include "toolkit/editor/content_tap_delegate.hpp"

namespace quorvel {

// Taps on the document before the editor places its caret: a tap on a quote
// goes to its body field (a typeset quote takes none); a tap on a table is the
// cell's; any other tap first ends cell and quote editing.
tk::editor::ContentTapDelegates sheetContentEditionContentTapDelegates();

}  // namespace quorvel
