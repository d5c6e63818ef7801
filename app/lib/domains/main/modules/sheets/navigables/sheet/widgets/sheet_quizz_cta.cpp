/*
 * Builds the card that shows a sheet's quiz progress and opens its quizzes. The sheet's badge
 * status drives the content: it picks the badge and the text keys, and a missing detail key makes
 * the card compute a progress line from the quizzes instead. The folder only supplies the badge
 * colour. The inner button ignores pointers, so a tap anywhere reaches the outer detector, which
 * logs the event and pushes the quizzes route with a copy of the sheet.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_quizz_cta.hpp"

#include <any>

#include "app/lib/domains/main/modules/sheets/navigables/sheet_quizzes/widgets/quiz_badge.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

namespace sheet_quizz_cta_detail {

// The title and detail are translation keys, looked up in `build`, while the button's string is
// handed to the button unchanged. A null `detail` is the signal to use `inProgressLine`.
struct Texts {
  const char* title;
  const char* detail;  // the empty line's key; the in-progress line otherwise
  const char* button;
};

Texts textsOf(QuizBadgeStatus status) {
  switch (status) {
    case QuizBadgeStatus::empty:
      return {"sheet_quiz_cta_title_empty", "sheet_quiz_cta_empty", "sheet_quiz_cta_cta_empty"};
    case QuizBadgeStatus::master:
      return {"sheet_quiz_cta_title_master", nullptr, "sheet_quiz_cta_cta_in_progress"};
    case QuizBadgeStatus::expert:
      return {"sheet_quiz_cta_title_expert", nullptr, "sheet_quiz_cta_cta_in_progress"};
  }
  // Reached only by a value outside the three enumerators, which then gets the same texts as an
  // empty status.
  return {"sheet_quiz_cta_title_empty", "sheet_quiz_cta_empty", "sheet_quiz_cta_cta_empty"};
}

}  // namespace sheet_quizz_cta_detail

// The first number counts all quizzes, but the fraction covers the last one only. With prefix "P",
// three quizzes and 4 of 10 items learned in the last, the line is "P 3 ・ 4/10"; with no quiz it
// is "P 0 ・ 0/0", and `back()` is not called on the empty list.
std::string SheetQuizzCta::inProgressLine(const std::string& prefix, const ReviewSheet& sheet) {
  const auto& quizzes = sheet.quizzes();
  const std::size_t learned = quizzes.empty() ? 0 : quizzes.back().learnedItemsCount();
  const std::size_t questions = quizzes.empty() ? 0 : quizzes.back().items().size();
  return prefix + " " + std::to_string(quizzes.size()) + " \u30FB " + std::to_string(learned) + "/" +
         std::to_string(questions);
}

tk::WidgetPtr SheetQuizzCta::build(tk::BuildContext& context) const {
  const auto status = _sheet.quizBadgeStatus();
  const auto texts = sheet_quizz_cta_detail::textsOf(status);
  // Without a folders manager in the tree, the lookup runs on an empty list, so the card can still
  // be built; a folder with no colour falls back to mimosa below.
  const auto* folders = context.maybeRead<ReviewSheetFoldersManager>();
  const auto folder = _sheet.getFolder(folders != nullptr ? folders->folders() : std::vector<ReviewSheetFolder>{});
  const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
  // The media query's bottom padding is added to this further down: on a low screen with an inset
  // of 34, the card ends with 24 + 34 = 58.
  const double bottomPadding = ResponsiveUtil::isLittleHeight(context) ? 24 : 32;
  const std::string detail = texts.detail != nullptr
                                 ? tk::tr(context, texts.detail)
                                 : inProgressLine(tk::tr(context, "sheet_quiz_cta_in_progress"), _sheet);

  auto content = tk::Row(
      {.crossAxisAlignment = tk::CrossAxisAlignment::center},
      {QuizBadge({.folderColor = folder.colorInfo().value_or(FolderColor::mimosa),
                  .status = status,
                  .size = QuizBadgeSize::medium}),
       tk::SizedBox({.width = 8}),
       tk::Expanded(tk::Column(
           {.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
           {tk::Text(tk::tr(context, texts.title), CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                           .fontSize = BodyFontSizeHelper::M_bold})),
            tk::Text(detail, CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                     .fontSize = BodyFontSizeHelper::S_medium}))})),
       // Looks like a button; the card takes the tap.
       tk::IgnorePointer(ClassicButton({.type = ClassicButtonType::primary,
                                        .text = texts.button,
                                        .isExpanded = false,
                                        .height = 40,
                                        .textColor = CustomTokens::layoutOverlay(context),
                                        .backgroundColor = CustomTokens::textNormal(context),
                                        .lineHeight = 1.4,
                                        .onPressed = [] {}}))});

  // The tap closure keeps its own copy, so it doesn't depend on this widget still existing when
  // the tap comes.
  const auto sheet = _sheet;
  // The router is held weakly, so the card doesn't keep it alive. If there was none at build time,
  // or it has gone since, a tap still logs the event but navigates nowhere. The sheet travels as
  // `std::any`, so the receiving route must cast it back to exactly `ReviewSheet`.
  return tk::GestureDetector(
      {.onTap =
           [sheet, router = std::weak_ptr<tk::Router>(tk::Router::maybeOf(context) != nullptr
                                                          ? tk::Router::maybeOf(context)->shared_from_this()
                                                          : nullptr)] {
             AnalyticsManager::instance().logEvent(kClickedEvent);
             if (auto r = router.lock()) r->push(kQuizzesLocation, std::any(sheet)).ignore();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box(
          {.width = tk::kInfinity,
           .padding = tk::EdgeInsets::fromLTRB(24, 24, 24, bottomPadding + tk::MediaQuery::paddingOf(context).bottom),
           .color = CustomTokens::layoutSurfaceWhite(context),
           .borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(24)),
           .shadows = {tk::BoxShadow{
               .color = dark ? tk::colors::black.withOpacity(0.8) : CustomTokens::shadowVeryIntense(context),
               .offset = tk::Offset{0, -8},
               .blurRadius = 40}},
           .alignment = tk::Alignment::topCenter()},
          tk::Box({.constraints = tk::BoxConstraints{.maxWidth = kMaxContentWidth}}, std::move(content))));
}

}  // namespace quorvel
