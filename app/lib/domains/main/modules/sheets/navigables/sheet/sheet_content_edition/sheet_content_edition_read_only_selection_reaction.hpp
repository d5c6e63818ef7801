#pragma once

#include <vector>

#include "toolkit/editor/editor.hpp"

namespace quorvel {

// A caret that lands in a read-only block moves to the start of the nearest editable text block (the next, else the previous); with none it stays.
class SheetContentEditionReadOnlySelectionReaction {
 public:
  void operator()(tk::editor::EditContext& context, tk::editor::Editor& editor,
                  const std::vector<tk::editor::EditEvent>& events) const;
};

}  // namespace quorvel
