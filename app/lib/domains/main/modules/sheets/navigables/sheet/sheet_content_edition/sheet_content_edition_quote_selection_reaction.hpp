#pragma once

#include <vector>

#include "toolkit/editor/editor.hpp"

namespace quorvel {

// A selection that touches a quote is cleared: quotes are edited in their own fields.
class SheetContentEditionQuoteSelectionReaction {
 public:
  void operator()(tk::editor::EditContext& context, tk::editor::Editor& editor,
                  const std::vector<tk::editor::EditEvent>& events) const;
};

}  // namespace quorvel
