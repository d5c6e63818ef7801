#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct CircleIconButtonOptions {
  std::string icon;  // SVG asset path
  tk::Color iconColor;
  std::optional<double> iconSize;  // the icon's natural size when absent
  tk::Color backgroundColor;
  bool isEnabled = true;
  tk::VoidCallback onTap;
};

// A 40 x 40 disc with an icon. Disabled, it looks the same and its taps do
// nothing (they reach nothing behind it either).
class CircleIconButton final : public tk::StatelessWidget {
 public:
  static constexpr double kSize = 40;

  explicit CircleIconButton(CircleIconButtonOptions options) : _options(std::move(options)) {}
  const CircleIconButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  CircleIconButtonOptions _options;
};

}  // namespace quorvel
