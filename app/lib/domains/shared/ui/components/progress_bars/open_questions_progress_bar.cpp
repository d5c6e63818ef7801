/*
 * Adapts the open-questions history held by ReviewSheetsManager to the shared session bar. Each
 * build copies the history's right or wrong flags into a list, and closing the session resets that
 * same history.
 */
#include "app/lib/domains/shared/ui/components/progress_bars/open_questions_progress_bar.hpp"

#include <memory>
#include <vector>

#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/detail/session_progress_bar.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/build_context.hpp"

namespace quorvel {

tk::WidgetPtr OpenQuestionsProgressBar::build(tk::BuildContext& context) const {
  auto manager = context.readShared<ReviewSheetsManager>();
  std::vector<bool> answers;
  // The order of the cards is what ties an answer to its segment: card 0 colours segment 0.
  for (const auto& card : manager->sheetOpenQuestionsHistoric().quizCards) answers.push_back(card.isCorrect);
  return detail::sessionProgressBar(
      context,
      {.segmentHeight = kSegmentHeight,
       .upcomingAlpha = kUpcomingAlpha,
       .counterStyle = CustomTextStyles::body({.color = tk::colors::black.withAlpha(0x52),
                                               .fontSize = BodyFontSizeHelper::L_medium,
                                               .lineHeight = 1.4})},
      _options.count, _options.currentIndex, _options.color, answers,
      [weak = std::weak_ptr<ReviewSheetsManager>(manager)] {
        // The manager is held weakly, so a bar does not prolong its life; if it is gone, the reset
        // is skipped and the route still pops.
        if (auto m = weak.lock()) m->resetSheetOpenQuestionsHistoric();
      });
}

}  // namespace quorvel
