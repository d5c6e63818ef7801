#include "app/lib/domains/shared/ui/components/blocks/tag.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr Tag::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The default is the fixed dark text colour, so a tag reads the same in both themes.
  const tk::Color dark = CustomTokens::textNormalUnaffected(context);
  // The border is drawn inside the box: the insets start at its inner edge.
  const tk::EdgeInsets padding = o.insets + tk::EdgeInsets::all(kBorderWidth);
  return tk::Box(
      {
          .padding = padding,
          .color = o.backgroundColor.value_or(tk::colors::transparent),
          .border = tk::Border::all(o.borderColor.value_or(dark), kBorderWidth),
          .borderRadius = tk::BorderRadius::circular(kRadius),
      },
      tk::Text(o.text,
               CustomTextStyles::body({.color = o.textColor.value_or(dark), .fontSize = BodyFontSizeHelper::XS_bold})));
}

}  // namespace quorvel
