/*
 * Builds a compact button from an optional icon and an optional text, sized by its content and
 * padding, with the whole box as a haptic tap target. Missing colours and text style come from the
 * theme.
 */
#include "app/lib/domains/shared/ui/components/buttons/small_button.hpp"

#include "app/lib/domains/shared/ui/components/buttons/detail/haptic_tap.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SmallButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // An absent text and an empty one are treated alike from here on.
  const std::string text = o.text.value_or("");
  tk::WidgetList row;
  if (o.icon) row.push_back(tk::SvgPicture::asset(*o.icon, {.width = 16, .height = 16, .color = o.iconColor}));
  // The gap is added only between an icon and a text, so an icon alone stays centred.
  if (o.icon && !text.empty()) row.push_back(tk::SizedBox({.width = 8}));
  // Without an icon the text is added even when empty, so the row always has a child.
  if (!o.icon || !text.empty()) {
    row.push_back(tk::Text(text, o.textStyle.value_or(CustomTextStyles::body(
                                     {.color = CustomTokens::textLow(context),
                                      .fontSize = BodyFontSizeHelper::S_semi_bold}))));
  }
  // Added to the padding to make up for the border: 12 + 1 = 13 and 8 + 1 = 9 leave 12 and 8 clear
  // inside it.
  constexpr double kBorder = 1;
  return hapticTap(
      o.onTap,
      tk::Box(
          {
              // The border is drawn inside: the padding starts at its inner edge.
              .padding = tk::EdgeInsets::symmetric(12 + kBorder, 8 + kBorder),
              .color = o.backgroundColor.value_or(CustomTokens::layoutNormal(context)),
              .border = tk::Border::all(o.borderColor.value_or(CustomTokens::borderModerate(context)), kBorder),
              .borderRadius = tk::BorderRadius::circular(24),
              .alignment = tk::Alignment::center(),
          },
          tk::Row({.mainAxisSize = tk::MainAxisSize::min}, std::move(row))));
}

}  // namespace quorvel
