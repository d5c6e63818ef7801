#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The label colour of a `GradientButton`: light text for the bright pattern
// (`primary`, what screens use), or the theme's text colour.
enum class GradientButtonType { primary, secondary };

struct GradientButtonOptions {
  GradientButtonType type = GradientButtonType::primary;
  std::string text;  // a translation key, or a text already translated
  bool isLoading = false;  // spinner instead of the label; taps ignored
  // Called from an accepted tap; what it returns is ignored.
  tk::VoidCallback onPressed;
};

// The tall full-width call to action drawn on the gradient pattern; presses
// like `ClassicButton` (haptic, shrink to 95 % and back, action at once).
class GradientButton final : public tk::StatefulWidget {
 public:
  static constexpr double kMaxWidth = 642;
  static constexpr double kHeight = 70;
  static constexpr double kRadius = 24;

  explicit GradientButton(GradientButtonOptions options) : _options(std::move(options)) {}
  const GradientButtonOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;
  std::string describe() const override { return _options.text; }

 private:
  GradientButtonOptions _options;
};

}  // namespace quorvel
