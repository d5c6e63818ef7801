#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/shared/ui/typography/body_font_size_helper.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Where the speech bubble sits: right of the portrait (arrow pointing left) or
// below it (arrow pointing up).
enum class BubbleLocation { right, bottom };

enum class CoachInfoContentAlignment { start, center, end };

struct CoachInfoOptions {
  std::string text;  // already translated
  std::optional<BodyFontSizeHelper> textSize;
  std::optional<std::string> secondaryText;
  tk::TextAlign textAlign = tk::TextAlign::start;  // right bubble
  CoachInfoContentAlignment contentAlignment = CoachInfoContentAlignment::start;  // right bubble
  BubbleLocation bubbleLocation = BubbleLocation::right;
  tk::Color pictureColor = tk::colors::transparent;
  bool useMulticolorPicture = false;
  bool isMarkdown = false;  // bottom bubble
  bool isExpanded = false;  // right bubble
  double pictureSize = 48;
  std::optional<tk::LinearGradient> pictureGradient;  // bottom bubble
  std::optional<std::string> buttonText;
  tk::VoidCallback onButtonTap;
  std::optional<tk::Color> buttonColor;
  std::optional<tk::Color> buttonBorderColor;
  std::optional<tk::TextStyle> buttonTextStyle;
};

// The user's coach speaking: its round portrait with a speech bubble to its
// right or below it, the right bubble optionally ending with a small button.
// The coach is the profile's persona, ilke without a profile; rebuilt when the
// user manager notifies.
class CoachInfo final : public tk::StatelessWidget {
 public:
  static constexpr double kRingWidth = 4;

  explicit CoachInfo(CoachInfoOptions options) : _options(std::move(options)) {}
  const CoachInfoOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  tk::WidgetPtr buildRight(tk::BuildContext& context, const std::string& picture) const;
  tk::WidgetPtr buildBottom(tk::BuildContext& context, const std::string& picture) const;

  CoachInfoOptions _options;
};

}  // namespace quorvel
