#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct RoundedLittleIconButtonOptions {
  std::string icon;  // SVG asset path
  std::optional<tk::Color> iconColor;  // the drawing's own colours when absent
  tk::Color backgroundColor;
  tk::Color borderColor;
  tk::VoidCallback onTap;
};

// A 40 x 40 outlined disc with a 24 x 24 icon.
class RoundedLittleIconButton final : public tk::StatelessWidget {
 public:
  static constexpr double kSize = 40;
  static constexpr double kIconSize = 24;

  explicit RoundedLittleIconButton(RoundedLittleIconButtonOptions options) : _options(std::move(options)) {}
  const RoundedLittleIconButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  RoundedLittleIconButtonOptions _options;
};

}  // namespace quorvel
