/*
 * One text widget forms the whole link: a single theme colour is looked up and used for both the
 * underline and the shadow that shows as the glyphs.
 */
#include "app/lib/domains/shared/ui/components/buttons/underline_button.hpp"

#include <vector>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr UnderlineButton::build(tk::BuildContext& context) const {
  const tk::Color color = CustomTokens::textModerate(context);
  // Both visible parts get `color` explicitly, as neither can take it from the transparent text
  // colour; the offset of {0, -3} moves the shadow up.
  const tk::TextStyle style =
      CustomTextStyles::body({.color = tk::colors::transparent,
                              .decoration = tk::TextDecoration::underline,
                              .fontSize = BodyFontSizeHelper::S_semi_bold,
                              .lineHeight = 1.0})
          .copyWith(
              {.decorationColor = color, .shadows = std::vector<tk::Shadow>{{.color = color, .offset = {0, -kLift}}}});
  return tk::GestureDetector({.onTap = _onTap, .behavior = tk::HitTestBehavior::opaque}, tk::Text(_text, style));
}

}  // namespace quorvel
