#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/shared/ui/components/buttons/classic_button_type.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct ClassicButtonOptions {
  ClassicButtonType type = ClassicButtonType::primary;
  std::string text;  // a translation key, or a text already translated
  bool isLoading = false;  // spinner instead of the content; taps ignored
  bool isEnabled = true;   // false: dimmed type colours, taps ignored
  bool isExpanded = true;  // the available width, at most kMaxWidth, centred
  double height = 59;
  double horizontalPadding = 14;  // only when not expanded
  std::optional<tk::Color> textColor;        // never dimmed
  std::optional<tk::Color> backgroundColor;  // never dimmed
  std::optional<tk::Color> borderColor;
  double borderWidth = 1;
  tk::WidgetPtr leading;
  std::optional<std::string> trailingIcon;  // SVG asset path
  std::optional<tk::Color> trailingIconColor;
  double fontSize = 15;
  double trailingIconSize = 16;
  std::optional<double> lineHeight;  // none: the body style's own
  // Called from an accepted tap; what it returns is ignored.
  tk::VoidCallback onPressed;
};

// The app's standard filled button. A tap gives a medium haptic, shrinks the
// button to 95 % and back, and calls `onPressed` at once; a disabled or
// loading button swallows taps so nothing behind it gets them.
class ClassicButton final : public tk::StatefulWidget {
 public:
  static constexpr double kMaxWidth = 642;
  static constexpr double kRadius = 24;
  static constexpr double kDisabledFillOpacity = 0.1;
  static constexpr double kDisabledTextOpacity = 0.6;

  explicit ClassicButton(ClassicButtonOptions options) : _options(std::move(options)) {}
  const ClassicButtonOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;
  std::string describe() const override { return _options.text; }

 private:
  ClassicButtonOptions _options;
};

}  // namespace quorvel
