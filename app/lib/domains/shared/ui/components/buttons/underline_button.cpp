#include "app/lib/domains/shared/ui/components/buttons/underline_button.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr UnderlineButton::build(tk::BuildContext& context) const {
  const tk::Color color = CustomTokens::textModerate(context);
  const tk::TextStyle base =
      CustomTextStyles::body({.color = color, .fontSize = BodyFontSizeHelper::S_semi_bold, .lineHeight = 1.0});
  const tk::TextStyle underline = base.copyWith(
      {.color = tk::colors::transparent, .decoration = tk::TextDecoration::underline, .decorationColor = color});
  return tk::GestureDetector({.onTap = _onTap, .behavior = tk::HitTestBehavior::opaque},
                             tk::Stack({.clip = tk::ClipBehavior::none},
                                       {
                                           tk::Text(_text, underline),
                                           tk::Transform::translate({0, -kLift}, tk::Text(_text, base)),
                                       }));
}

}  // namespace quorvel
