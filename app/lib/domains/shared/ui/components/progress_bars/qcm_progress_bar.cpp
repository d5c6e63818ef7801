/*
 * Feeds the shared session bar from the QCM history of ReviewSheetsManager, with this bar's own
 * height, fade and counter style. The history is read at build time and emptied when the cross is
 * tapped.
 */
#include "app/lib/domains/shared/ui/components/progress_bars/qcm_progress_bar.hpp"

#include <memory>
#include <vector>

#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/detail/session_progress_bar.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/build_context.hpp"

namespace quorvel {

tk::WidgetPtr QCMProgressBar::build(tk::BuildContext& context) const {
  auto manager = context.readShared<ReviewSheetsManager>();
  std::vector<bool> answers;
  // Flags are matched to segments by position, so the history must be in question order.
  for (const auto& card : manager->sheetQCMHistoric().quizCards) answers.push_back(card.isCorrect);
  return detail::sessionProgressBar(
      context,
      {.segmentHeight = kSegmentHeight,
       .upcomingAlpha = kUpcomingAlpha,
       .counterStyle = CustomTextStyles::body({.color = tk::colors::black.withAlpha(80),
                                               .fontSize = BodyFontSizeHelper::L_medium})},
      _options.count, _options.currentIndex, _options.color, answers,
      [weak = std::weak_ptr<ReviewSheetsManager>(manager)] {
        // Locking a weak pointer lets the manager go away before the tap; closing then resets
        // nothing but still leaves the session.
        if (auto m = weak.lock()) m->resetSheetQCMHistoric();
      });
}

}  // namespace quorvel
