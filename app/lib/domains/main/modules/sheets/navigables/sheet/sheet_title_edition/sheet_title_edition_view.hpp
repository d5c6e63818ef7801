#pragma once

#include <memory>

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The screen that renames the sheets manager's selected sheet: a field filled
// with its name and a save button. A save that the backend refused keeps the
// screen open with the typed title (the manager has put the old name back).
class SheetTitleEditionView final : public tk::StatefulWidget {
 public:
  SheetTitleEditionView() = default;
  std::shared_ptr<tk::StateBase> createState() const override;
};

}  // namespace quorvel
