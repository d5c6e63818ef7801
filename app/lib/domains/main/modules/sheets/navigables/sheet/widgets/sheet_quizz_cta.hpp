#pragma once

#include <string>

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The card pinned to the bottom of the sheet screen that leads to the sheet's
// quizzes and tells how far they went. The whole card is the tap target.
class SheetQuizzCta final : public tk::StatelessWidget {
 public:
  static constexpr const char* kClickedEvent = "sheet_qcm_cta_clicked";
  static constexpr const char* kQuizzesLocation = "/sheets/sheetQuizzes";
  static constexpr double kMaxContentWidth = 634;

  explicit SheetQuizzCta(ReviewSheet sheet) : _sheet(std::move(sheet)) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }

  // "<prefix> <quizzes> ・ <learned>/<questions>", counts of the last quiz (0 without one).
  static std::string inProgressLine(const std::string& prefix, const ReviewSheet& sheet);

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ReviewSheet _sheet;
};

}  // namespace quorvel
