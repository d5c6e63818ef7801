#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "toolkit/editor/editor.hpp"

namespace quorvel {

// After a structural edit (a block inserted, removed or retyped) with the
// caret in an inline-editable block, reconnects the keyboard to the caret
// through `resync` (the screen's, once the block is laid out). Not for a new
// quote: its body field takes the keyboard.
class SheetContentEditionImeResyncReaction {
 public:
  explicit SheetContentEditionImeResyncReaction(std::function<void()> resync) : _resync(std::move(resync)) {}
  void operator()(tk::editor::EditContext& context, tk::editor::Editor& editor,
                  const std::vector<tk::editor::EditEvent>& events) const;

 private:
  std::function<void()> _resync;
};

}  // namespace quorvel
