#pragma once

#include <functional>

#include "toolkit/editor/editor.hpp"

namespace quorvel {

// Puts the editor screen's request handlers in front of the editor's own
// (read-only, quote, newline) and appends its four reactions (read-only
// caret, quote selection, selection sanitizer, keyboard resync with `resync`).
void sheetContentEditionInstallEditRules(tk::editor::Editor& editor, std::function<void()> resync);

}  // namespace quorvel
