#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Undo or redo in the editor header: a 40 × 40 bordered disc with the icon.
// Disabled it is drawn at 40 % opacity and ignores taps; the translated tooltip
// is there in both states.
class SheetContentEditionHeaderHistoryButton final : public tk::StatelessWidget {
 public:
  static constexpr double kSize = 40;
  static constexpr double kDisabledOpacity = 0.4;

  SheetContentEditionHeaderHistoryButton(std::string icon, std::string tooltipKey, bool enabled, tk::VoidCallback onTap)
      : _icon(std::move(icon)), _tooltipKey(std::move(tooltipKey)), _enabled(enabled), _onTap(std::move(onTap)) {}
  bool enabled() const noexcept { return _enabled; }
  const std::string& tooltipKey() const noexcept { return _tooltipKey; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _icon;
  std::string _tooltipKey;
  bool _enabled;
  tk::VoidCallback _onTap;
};

}  // namespace quorvel
