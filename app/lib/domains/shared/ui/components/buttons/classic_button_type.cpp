/*
 * Maps each look of a button to its fill, border and text colour. The three lookups are
 * independent switches over the same enum: some cases read a theme token through `context`, the
 * others return fixed constants that stay the same in every theme. A new look needs a case in all
 * three, or it falls through to the return after the switch.
 */
#include "app/lib/domains/shared/ui/components/buttons/classic_button_type.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"

namespace quorvel {

tk::Color ClassicButtonTypeExtension::bgColor(ClassicButtonType type, tk::BuildContext& context) {
  switch (type) {
    case ClassicButtonType::primary:
      return CustomTokens::layoutSurfaceInvert(context);
    case ClassicButtonType::secondary:
    case ClassicButtonType::tertiary:
    case ClassicButtonType::small:
      // These looks have no fill of their own, so whatever lies behind the button shows through.
      return tk::colors::transparent;
    case ClassicButtonType::transparent:
      return tk::colors::white.withOpacity(0.3);
  }
  // Reached only by a value that matches no case.
  return tk::colors::transparent;
}

tk::Color ClassicButtonTypeExtension::borderColor(ClassicButtonType type, tk::BuildContext& context) {
  switch (type) {
    case ClassicButtonType::primary:
    case ClassicButtonType::transparent:
      return tk::colors::transparent;
    case ClassicButtonType::secondary:
      return tk::colors::black;
    case ClassicButtonType::tertiary:
      return tk::colors::white;
    case ClassicButtonType::small:
      return CustomTokens::borderModerate(context);
  }
  return tk::colors::transparent;
}

tk::Color ClassicButtonTypeExtension::textColor(ClassicButtonType type, tk::BuildContext& context) {
  switch (type) {
    case ClassicButtonType::primary:
      return CustomTokens::textNormalInvert(context);
    case ClassicButtonType::secondary:
      return tk::colors::black;
    case ClassicButtonType::tertiary:
      return tk::colors::white;
    case ClassicButtonType::small:
      return CustomTokens::textLow(context);
    case ClassicButtonType::transparent:
      return CustomTokens::textNormal(context);
  }
  return tk::colors::black;
}

}  // namespace quorvel
