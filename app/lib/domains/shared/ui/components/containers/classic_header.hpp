#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct ClassicHeaderOptions {
  std::optional<std::string> title;  // already translated
  bool showBackButton = true;
  tk::VoidCallback onBack;                 // pops the current page when empty
  std::optional<std::string> backIcon;     // CustomImages::iconArrowBack when empty
  std::optional<tk::Color> backIconColor;  // iconNormal when empty
  // Draws the back button as a circle with a 1 border of this colour.
  std::optional<tk::Color> backButtonBorderColor;
  double buttonSize = 40;
  tk::WidgetPtr trailing;
  double trailingWidth = 40;
  // Each screen sets these two.
  bool showDivider = false;
  std::optional<tk::Color> dividerColor;  // borderModerate when empty
  bool applyTopSafeArea = false;
  tk::EdgeInsets padding;
};

// The top bar of a screen: back button, centred title, trailing slot, and an
// optional divider under it.
class ClassicHeader final : public tk::StatelessWidget {
 public:
  static constexpr double kBackIconSize = 20;
  static constexpr double kTitleGap = 8;
  static constexpr double kDividerGap = 16;
  // With the top inset applied, the bar starts at least this far down.
  static constexpr double kMinTopSpace = 72;

  explicit ClassicHeader(ClassicHeaderOptions options) : _options(std::move(options)) {}
  const ClassicHeaderOptions& options() const noexcept { return _options; }

  // The width of the end box: the trailing view's, else a back button's
  // counterpart so that the title stays centred, else none.
  double endWidth() const;
  // Left and right padding of the title: both ends plus the gap.
  double titlePadding() const;

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  tk::WidgetPtr backButton(tk::BuildContext& context) const;

  ClassicHeaderOptions _options;
};

}  // namespace quorvel
