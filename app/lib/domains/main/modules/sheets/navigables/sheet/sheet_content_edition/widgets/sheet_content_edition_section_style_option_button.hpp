#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// One option of the section style sheet: 48 high, its share of the row's
// width, filled and bordered when it is the block's current kind. A tap gives
// a light haptic impact, then runs the action.
class SheetContentEditionSectionStyleBottomSheetOptionButton final : public tk::StatelessWidget {
 public:
  struct Options {
    bool selected = false;
    tk::BorderRadius borderRadius;
    tk::VoidCallback onTap;
    tk::WidgetPtr label;
    std::optional<std::string> icon;  // an asset, 20 × 20
  };
  explicit SheetContentEditionSectionStyleBottomSheetOptionButton(Options options) : _options(std::move(options)) {}
  bool selected() const noexcept { return _options.selected; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  Options _options;
};

}  // namespace quorvel
