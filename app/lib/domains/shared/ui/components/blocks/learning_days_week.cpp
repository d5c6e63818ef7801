/*
 * Lays out a week as a row of day columns, each a mark above the day's title. The build method
 * reads the week from the watched UserManager and calls one of two free functions for each day,
 * chosen by the options. Both treat a day as learned when its learningDate holds a value, and
 * otherwise draw the shape without an icon. Colours come from the theme through the context, apart
 * from the fixed ones declared in the class.
 */
#include "app/lib/domains/shared/ui/components/blocks/learning_days_week.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

tk::WidgetPtr plainLearningDay(tk::BuildContext& context, const LearningDay& day, bool whiteMarks) {
  const bool learned = day.learningDate().has_value();
  const double diameter = whiteMarks ? 24 : 30;
  // Half the diameter as corner radius turns the box into a circle: 24 gives 12, 30 gives 15.
  tk::BoxOptions disc{.width = diameter,
                      .height = diameter,
                      .borderRadius = tk::BorderRadius::circular(diameter / 2),
                      .alignment = tk::Alignment::center()};
  // Stays null for a day not learned, so the disc is then drawn without a child.
  tk::WidgetPtr mark;
  if (whiteMarks) {
    disc.color = learned ? tk::colors::white : CustomTokens::layoutSurfaceNormal(context);
    if (learned) {
      // A 16 wide icon centred in the 24 wide disc leaves 4 on each side.
      mark = tk::SvgPicture::asset(CustomImages::iconCheck(),
                                   {.width = 16, .height = 16, .color = LearningDaysWeek::kWhiteMarkCheck});
    }
  } else {
    disc.color = learned ? CustomTokens::layoutSurfaceInvert(context) : CustomTokens::layoutSurfaceMedium(context);
    if (learned) mark = tk::SvgPicture::asset(CustomImages::iconCheckbox(), {.color = CustomTokens::layoutOverlay(context)});
  }
  const tk::Color titleColor = whiteMarks ? CustomTokens::layoutSurfaceInvert(context) : CustomTokens::textLow(context);
  return tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                    {tk::Box(disc, std::move(mark)), tk::SizedBox({.height = 8}),
                     tk::Text(day.title(), CustomTextStyles::body({.color = titleColor, .fontSize = BodyFontSizeHelper::S_medium}))});
}

tk::WidgetPtr streakLearningDay(tk::BuildContext& context, const LearningDay& day) {
  tk::BoxOptions square{.width = 32, .height = 32, .borderRadius = tk::BorderRadius::circular(20)};
  tk::WidgetPtr mark;
  if (day.learningDate()) {
    // Runs from right to left, so the darker green, also used for the border, is on the right.
    square.gradient = tk::LinearGradient{.begin = tk::Alignment::centerRight(),
                                         .end = tk::Alignment::centerLeft(),
                                         .colors = {LearningDaysWeek::kStreakGreen, LearningDaysWeek::kStreakGreenLight}};
    square.border = tk::Border::all(LearningDaysWeek::kStreakGreen, 2);
    // Border and padding take 2 + 4 on each side, which still leaves 20 of the 32 for the 10 wide
    // icon.
    square.padding = tk::EdgeInsets::all(4);
    square.alignment = tk::Alignment::center();
    mark = tk::SvgPicture::asset(CustomImages::iconCheckbox(), {.width = 10,
                                                                 .height = 10,
                                                                 .color = CustomTokens::layoutOverlay(context),
                                                                 .fit = tk::BoxFit::contain});
  } else {
    square.color = CustomTokens::layoutDeep(context);
  }
  const tk::TextStyle title = CustomTextStyles::body({.color = CustomTokens::textLow(context),
                                                     .fontSize = BodyFontSizeHelper::S_medium,
                                                     .lineHeight = 1.3})
                                  .copyWith({.fontWeight = tk::FontWeight::w400});
  // The title is held to 28, narrower than the 32 of the mark, and to one line, so a long title is
  // cut with an ellipsis and cannot widen its column.
  return tk::Column(
      {.mainAxisSize = tk::MainAxisSize::min},
      {tk::Box(square, std::move(mark)), tk::SizedBox({.height = 4}),
       tk::SizedBox({.width = 28},
                    tk::Text(day.title(), title,
                             {.textAlign = tk::TextAlign::center, .maxLines = 1, .overflow = tk::TextOverflow::ellipsis}))});
}

}  // namespace

tk::WidgetPtr LearningDaysWeek::build(tk::BuildContext& context) const {
  // Kept in a named local so that whatever days() returns stays valid for the whole loop.
  const LearningDays week = context.watch<UserManager>().learningDays();
  tk::WidgetList days;
  for (const auto& day : week.days()) {
    // The streak style wins: whiteMarks has no effect when both options are set.
    days.push_back(_options.streakStyle ? streakLearningDay(context, day)
                                        : plainLearningDay(context, day, _options.whiteMarks));
  }
  return tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::spaceBetween}, std::move(days));
}

}  // namespace quorvel
