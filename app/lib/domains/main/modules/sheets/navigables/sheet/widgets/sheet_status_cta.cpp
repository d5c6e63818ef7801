/*
 * Builds the bottom panel that reports how the writing of the selected sheet is going. `build`
 * takes the sheet from the manager and derives one failed flag, which selects the text, its colour
 * and the mark at the end of the row: a close icon or a progress bar. Text and bar use the same
 * count and total, so they agree unless the count leaves the range, where only the bar is clamped.
 * Taps and upward swipes both end in the same callback.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_status_cta.hpp"

#include <algorithm>
#include <string>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/enums/review_sheet_global_status.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_status_cta_detail {

// The fill is a second box laid over the track from the left edge. At 1 of 3 it is 56 / 3, about
// 18.7 wide, and at 3 of 3 it covers the track. Its key identifies the fill apart from the track.
tk::WidgetPtr progressBar(tk::BuildContext& context, int count, int total) {
  const double fraction = SheetStatusCta::progressFraction(count, total);
  return tk::Box(
      {.width = SheetStatusCta::kBarWidth,
       .height = 8,
       .color = CustomTokens::layoutSurfaceMedium(context),
       .borderRadius = tk::BorderRadius::circular(4),
       .alignment = tk::Alignment::centerLeft()},
      tk::keyed(tk::ValueKey(std::string(SheetStatusCta::kProgressFillKey)),
                tk::Box({.width = SheetStatusCta::kBarWidth * fraction,
                         .height = 8,
                         .color = CustomTokens::textNormal(context),
                         .borderRadius = tk::BorderRadius::circular(4)})));
}

tk::WidgetPtr failedMark() {
  const tk::Color red(SheetStatusCta::kFailedColor);
  return tk::Box({.width = 24, .height = 24, .color = red, .borderRadius = tk::BorderRadius::circular(6),
                  .alignment = tk::Alignment::center()},
                 tk::SvgPicture::asset(CustomImages::iconClose(), {.width = 14, .height = 14, .color = tk::colors::white}));
}

}  // namespace sheet_status_cta_detail

// The cast comes before the division because 1 / 3 in integers would give 0. A count of 4 out of 3
// yields 1 and a negative count yields 0, so the fill never outgrows its track; the early return
// avoids dividing by zero.
double SheetStatusCta::progressFraction(int count, int total) {
  if (total <= 0) return 0;
  return std::clamp(static_cast<double>(count) / total, 0.0, 1.0);
}

tk::WidgetPtr SheetStatusCta::build(tk::BuildContext& context) const {
  auto& sheets = context.watch<ReviewSheetsManager>();
  const auto sheet = sheets.selectedSheet();
  const bool failed = sheet.globalStatus() == ReviewSheetGlobalStatus::failed;
  const int count = sheet.status().progressionCount();
  // The total is the number of steps the sheet's status lists, so a change in that list moves both
  // the text and the bar.
  const int total = static_cast<int>(sheet.status().progressionSteps().size());
  const std::string text =
      failed ? tk::tr(context, "sheet_status_cta_failed")
             : tk::tr(context, "sheet_status_cta_in_progress", {},
                      {{"progressionCount", std::to_string(count)}, {"progressionSteps", std::to_string(total)}});
  const tk::Color textColor = failed ? tk::Color(kFailedColor) : CustomTokens::textNormal(context);
  // Copied to a local so that the closure below owns the callback and doesn't reach back into the
  // widget.
  auto onTap = _onTap;
  return tk::GestureDetector(
      {.onTap = onTap,
       .onVerticalDragEnd =
           [onTap](const tk::DragEndDetails& details) {
             // Vertical positions grow downwards, so an upward swipe has a negative velocity: -300
             // runs the action, while 300, 0 or no velocity does nothing. The last test matters
             // because calling an empty `std::function` throws.
             if (details.primaryVelocity && *details.primaryVelocity < 0 && onTap) onTap();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box({.width = tk::kInfinity,
               .padding = tk::EdgeInsets::only(20, 8, 20, 16 + tk::MediaQuery::viewPaddingOf(context).bottom),
               .color = CustomTokens::layoutSurfaceWhite(context),
               .border = tk::Border::all(CustomTokens::borderLow(context), 1),
               .borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(24), {})},
              tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                         {tk::Box({.width = 36,
                                   .height = 4,
                                   .color = CustomTokens::borderMedium(context),
                                   .borderRadius = tk::BorderRadius::circular(2)}),
                          tk::SizedBox({.height = 12}),
                          tk::Row({.spacing = 12},
                                  {tk::Expanded(tk::Text(text, CustomTextStyles::body({.color = textColor,
                                                                                       .fontSize = BodyFontSizeHelper::L_bold}))),
                                   failed ? sheet_status_cta_detail::failedMark()
                                          : sheet_status_cta_detail::progressBar(context, count, total)})})));
}

}  // namespace quorvel
