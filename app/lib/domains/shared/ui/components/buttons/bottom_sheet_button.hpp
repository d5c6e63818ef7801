#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct BottomSheetButtonOptions {
  std::string text;  // shown as given
  std::string icon;  // SVG asset path, shown at its natural size
  bool isDestructive = false;
  tk::VoidCallback onTap;
};

// A full-width action row of a bottom sheet; the whole row takes the tap, which
// plays a medium haptic first.
class BottomSheetButton final : public tk::StatelessWidget {
 public:
  // Icon and label of a destructive action, in both modes.
  static constexpr tk::Color kDestructiveColor{0xFFEC4726};

  explicit BottomSheetButton(BottomSheetButtonOptions options) : _options(std::move(options)) {}
  const BottomSheetButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  BottomSheetButtonOptions _options;
};

}  // namespace quorvel
