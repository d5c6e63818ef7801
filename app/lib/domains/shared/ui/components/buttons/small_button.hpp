#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SmallButtonOptions {
  std::optional<std::string> text;  // shown as given
  std::optional<std::string> icon;  // SVG asset path
  std::optional<tk::Color> iconColor;  // untinted when absent
  std::optional<tk::Color> backgroundColor;  // layoutNormal when absent
  std::optional<tk::Color> borderColor;      // borderModerate when absent
  std::optional<tk::TextStyle> textStyle;    // body S_semi_bold in textLow when absent
  tk::VoidCallback onTap;
};

// A pill with an icon and/or a short text; a tap plays a medium haptic first.
// It fills what its parent gives it, content centred (in a row, as narrow as
// its content).
class SmallButton final : public tk::StatelessWidget {
 public:
  explicit SmallButton(SmallButtonOptions options) : _options(std::move(options)) {}
  const SmallButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SmallButtonOptions _options;
};

}  // namespace quorvel
