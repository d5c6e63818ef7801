/*
 * Picks a memo card's look from its type: large cards get a title style and the fading pattern,
 * others a body style and the radial grid.
 */
#include "app/lib/domains/shared/ui/components/cards/flash_card_type.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {

tk::TextStyle FlashCardTypeExtension::contentTextStyle(FlashCardType type, tk::BuildContext& context) {
  const tk::Color color = CustomTokens::layoutSurfaceInvert(context);
  if (type == FlashCardType::large) {
    return CustomTextStyles::title({.color = color, .fontSize = TitleFontSizeHelper::level2_regular});
  }
  return CustomTextStyles::body({.color = color, .fontSize = BodyFontSizeHelper::L_medium});
}

// Returns a reference, so both image getters must hand out strings that outlive the call.
const std::string& FlashCardTypeExtension::gridImage(FlashCardType type) {
  return type == FlashCardType::large ? CustomImages::patternGradientFade() : CustomImages::patternGridRadial();
}

// The type is left unnamed because each type gets the same fill.
tk::Color FlashCardTypeLayoutExtension::largeSessionFrontFill(FlashCardType, tk::BuildContext& context) {
  return CustomTokens::layoutDeep(context);
}

}  // namespace quorvel
