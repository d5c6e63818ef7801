#pragma once

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetContentEditionHeaderOptions {
  bool isSaving = false;
  bool canUndo = false;
  bool canRedo = false;
  tk::VoidCallback onBack;
  tk::VoidCallback onUndo;
  tk::VoidCallback onRedo;
  tk::VoidCallback onSave;
};

// The editor screen's top bar: back, undo, redo and save. Undo and redo are
// dimmed and inert while there is nothing to undo or redo; save always works
// and spins while a save runs.
class SheetContentEditionHeader final : public tk::StatelessWidget {
 public:
  explicit SheetContentEditionHeader(SheetContentEditionHeaderOptions options) : _options(std::move(options)) {}
  const SheetContentEditionHeaderOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetContentEditionHeaderOptions _options;
};

}  // namespace quorvel
