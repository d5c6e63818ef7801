#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/shared/ui/typography/body_font_size_helper.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Each screen sets all of these.
struct GradientClassicViewOptions {
  std::string title;
  std::string description;
  std::string buttonText;  // empty: no bottom area at all
  tk::VoidCallback onPressed;
  bool compactButton = false;  // 54 high without border instead of 59 with a 1 border
  std::string image;
  double imageOffset = 0;
  tk::WidgetPtr headerChild;
  std::optional<std::string> coachPicture;
  double coachWidth = 0;
  double coachHeight = 0;
  BodyFontSizeHelper descriptionSize = BodyFontSizeHelper::L_medium;
  std::optional<tk::Color> descriptionColor;  // textNormal when empty
  tk::WidgetPtr aboveButton;  // followed by a 16 gap
  double horizontalPadding = 0;
  double topPadding = 0;
  double buttonTopGap = 0;
};

// A full-page announcement (maintenance, forced update): the gradient header
// with the coach, a large title, a description at the bottom of the free
// space, and one button.
class GradientClassicView final : public tk::StatelessWidget {
 public:
  static constexpr double kBottomPadding = 48;
  static constexpr double kTitleSize = 34;
  static constexpr double kCompactButtonHeight = 54;

  explicit GradientClassicView(GradientClassicViewOptions options) : _options(std::move(options)) {}
  const GradientClassicViewOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  tk::WidgetPtr bottomArea(tk::BuildContext& context) const;

  GradientClassicViewOptions _options;
};

}  // namespace quorvel
