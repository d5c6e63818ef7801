/*
 * Draws a score on a round disc with a progress ring around it, and makes the whole a single tap
 * target. The points, the progress and the tap callback come straight from the options, unchecked,
 * so the caller must keep the progress within 0..1.
 */
#include "app/lib/domains/shared/ui/components/blocks/flash_quiz_points.hpp"

#include <string>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress_ring.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr FlashQuizPoints::build(tk::BuildContext& context) const {
  const tk::Color ink = CustomTokens::layoutSurfaceInvert(context);
  const tk::TextStyle pointsStyle =
      CustomTextStyles::title({.color = ink, .fontSize = TitleFontSizeHelper::level4_bold})
          .copyWith({.fontWeight = tk::FontWeight::w900});
  // A corner radius of 48 is more than half the side of 52, which rounds the square into a disc of
  // radius 26.
  tk::WidgetPtr disc = tk::Box(
      {.width = 52,
       .height = 52,
       .color = CustomTokens::layoutDeep(context),
       .border = tk::Border::all(CustomTokens::borderMedium(context), 2),
       .borderRadius = tk::BorderRadius::circular(48),
       .shadows = {tk::BoxShadow{.color = tk::colors::black.withOpacity(0.25), .offset = {0, 4}, .blurRadius = 36}},
       .alignment = tk::Alignment::center()},
      tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
              {
                  tk::AnimatedImage({.asset = CustomImages::flashGif(), .width = 24, .height = 24}),
                  // Over the flash's right edge.
                  tk::Transform::translate({-6, 0}, tk::Text(std::to_string(_options.points), pointsStyle)),
              }));
  // Opaque hit testing lets taps count in the empty space between ring and disc too. That space
  // exists because the ring's radius of 34, less its full line width of 5, is still 29 against the
  // disc's 26; a larger disc needs a larger ring.
  return tk::GestureDetector(
      {.onTap = _options.onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Stack({.alignment = tk::Alignment::center(), .clip = tk::ClipBehavior::none},
                {
                    tk::ProgressRing({.value = _options.percent,
                                      .radius = kRingRadius,
                                      .lineWidth = kRingLineWidth,
                                      .trackColor = CustomTokens::borderWhite(context).withOpacity(0.04),
                                      .progressColor = ink}),
                    std::move(disc),
                }));
}

}  // namespace quorvel
