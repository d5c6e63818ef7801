#pragma once

#include <vector>

#include "toolkit/editor/editor.hpp"

namespace quorvel {

// When an edit removed the caret's block, the caret goes to an editable text block near the change (preferring one the edit inserted), or the selection is cleared.
class SheetContentEditionSelectionSanitizerReaction {
 public:
  void operator()(tk::editor::EditContext& context, tk::editor::Editor& editor,
                  const std::vector<tk::editor::EditEvent>& events) const;
};

}  // namespace quorvel
