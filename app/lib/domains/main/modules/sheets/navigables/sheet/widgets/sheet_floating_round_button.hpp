#pragma once

#include <functional>
#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetFloatingRoundButtonOptions {
  bool visible = false;
  std::string icon;
  double iconTurns = 0;  // a quarter turn points a right arrow down
  std::string semanticsKey;
  std::function<void()> onTap;
};

// A 44 × 44 disc floating over the sheet screen: hidden, it slides down by
// half its height, fades out and takes no touches; both changes last 200 ms.
// A tap gives a light haptic impact, then runs the action.
class SheetFloatingRoundButton final : public tk::StatelessWidget {
 public:
  static constexpr double kSize = 44;
  static constexpr double kIconSize = 20;

  explicit SheetFloatingRoundButton(SheetFloatingRoundButtonOptions options) : _options(std::move(options)) {}
  const SheetFloatingRoundButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetFloatingRoundButtonOptions _options;
};

}  // namespace quorvel
