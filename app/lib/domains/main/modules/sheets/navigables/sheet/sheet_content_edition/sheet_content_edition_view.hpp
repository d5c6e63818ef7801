#pragma once

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The editor of the selected sheet's content, at "/sheets/sheetContentEdition":
// the rich-text document with its header (back, undo, redo, save), its
// toolbar and chapters; saves when asked, every 60 s and when the app goes to
// the background; asks before leaving with unsaved changes.
class SheetContentEditionView final : public tk::StatefulWidget {
 public:
  SheetContentEditionView() = default;
  std::shared_ptr<tk::StateBase> createState() const override;
};

}  // namespace quorvel
