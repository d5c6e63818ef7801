/*
 * Draws a translated keyword and an animated flame side by side in a bordered chip, then rotates
 * the finished box, so that text, flame, border and shadow tilt together.
 */
#include "app/lib/domains/shared/ui/components/blocks/keyword_chip_badge.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

// The stored keyword is translated here, through the build context, and not in the constructor;
// keyword() therefore still returns the key.
tk::WidgetPtr KeywordChipBadge::build(tk::BuildContext& context) const {
  const tk::TextStyle label = CustomTextStyles::body(
      {.color = CustomTokens::layoutSurfaceInvert(context), .fontSize = BodyFontSizeHelper::L_medium});
  // The border is drawn inside the box: the insets start at its inner edge.
  const tk::EdgeInsets insets = tk::EdgeInsets::symmetric(20 + kBorderWidth, 12 + kBorderWidth);
  // With a border of 4 the insets come to 24 and 16, which leaves 20 and 12 clear inside it. Both
  // use kBorderWidth, so a thicker border enlarges the chip and does not eat into that space. The
  // row takes its minimum size, which lets the chip follow the keyword's length.
  return tk::Transform::rotate(
      kRotation, tk::Box(
                     {
                         .padding = insets,
                         .color = CustomTokens::layoutDeep(context),
                         .border = tk::Border::all(CustomTokens::borderWhite(context), kBorderWidth),
                         .borderRadius = tk::BorderRadius::circular(12),
                         .shadows = {{.color = tk::colors::black.withOpacity(0.32), .offset = {0, 1}, .blurRadius = 1}},
                     },
                     tk::Row({.mainAxisSize = tk::MainAxisSize::min},
                             {
                                 tk::Text(tk::tr(context, _keyword), label),
                                 tk::SizedBox({.width = 4}),
                                 tk::AnimatedImage({.asset = CustomImages::animationFire(),
                                                    .width = kFlameSize,
                                                    .height = kFlameSize,
                                                    .fit = tk::BoxFit::contain}),
                             })));
}

}  // namespace quorvel
