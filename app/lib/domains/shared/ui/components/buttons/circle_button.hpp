#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// How a `CircleButton` is drawn: an outline, a filled disc, or a dark ring
// whose icon always takes the theme's icon colour.
enum class CircleButtonType { border, full, both };

struct CircleButtonOptions {
  CircleButtonType type = CircleButtonType::border;
  std::string icon;  // SVG asset path
  tk::Color iconColor;  // ignored by `both`
  std::optional<tk::Color> backgroundColor;
  std::optional<tk::Color> borderColor;
  double size = 40;  // at least kIconArea; a smaller size is taken as kIconArea
  tk::VoidCallback onTap;
};

// A round icon button; its icon always fills the 20 x 20 square in its middle.
class CircleButton final : public tk::StatelessWidget {
 public:
  static constexpr double kIconArea = 20;
  static constexpr tk::Color kBothBorderColor{0x29000000};

  explicit CircleButton(CircleButtonOptions options) : _options(std::move(options)) {}
  const CircleButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  CircleButtonOptions _options;
};

}  // namespace quorvel
