/*
 * Draws a question above two round thumbs and runs the matching callback on a tap. The panel hands
 * its whole options to the thumb row, which gives each circle its own callback. No state is kept
 * here: the chosen look comes from the options, so a tap changes it only when the owner rebuilds
 * the panel with another flag.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_feedback_inline.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_feedback_inline_header.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_feedback_inline_thumb_row.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_feedback_inline_detail {

// Selection changes only the look: fill, a 2 px border and the icon's tint, which is left unset
// otherwise. A selected thumb still takes taps, so the owner must expect its callback to run
// again.
tk::WidgetPtr circleThumb(tk::BuildContext& context, const std::string& icon, tk::VoidCallback onTap, bool selected) {
  const double size = SheetFeedbackInlineThumbRow::kDiameter;
  // The callback is copied into the handler because the parameter is gone by the time a tap comes.
  return tk::GestureDetector(
      {.onTap =
           [onTap] {
             // The haptic comes first and does not depend on a callback being set.
             tk::HapticFeedback::lightImpact();
             if (onTap) onTap();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box(
          {.width = size,
           .height = size,
           .color = selected ? CustomTokens::layoutSurfaceModerate(context) : CustomTokens::layoutDeep(context),
           .border = selected ? std::optional(tk::Border::all(CustomTokens::borderMedium(context), 2)) : std::nullopt,
           .shape = tk::BoxShape::circle,
           .alignment = tk::Alignment::center()},
          tk::SvgPicture::asset(
              icon, {.width = 24,
                     .height = 24,
                     .color = selected ? std::optional(CustomTokens::iconNormal(context)) : std::nullopt})));
}

}  // namespace sheet_feedback_inline_detail

tk::WidgetPtr SheetFeedbackInlineHeader::build(tk::BuildContext& context) const {
  return tk::Text(
      tk::tr(context, kQuestionKey),
      CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::M_bold}),
      {.textAlign = tk::TextAlign::center});
}

tk::WidgetPtr SheetFeedbackInlineThumbRow::build(tk::BuildContext& context) const {
  namespace detail = sheet_feedback_inline_detail;
  // The row shrinks to its children, 56 + 16 + 56 = 128 wide, and it is the panel's centred column
  // that places it.
  return tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
                 {detail::circleThumb(context, CustomImages::iconThumbUp(), _options.onPositive, _options.hasThumbsUp),
                  tk::SizedBox({.width = 16}),
                  detail::circleThumb(context, CustomImages::iconThumbDown(), _options.onNegative, false)});
}

// The context is unused because the header and the row read theme and translations from their own.
tk::WidgetPtr SheetFeedbackInline::build(tk::BuildContext& /*context*/) const {
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
                    {SheetFeedbackInlineHeader(), tk::SizedBox({.height = 20}), SheetFeedbackInlineThumbRow(_options)});
}

}  // namespace quorvel
