#pragma once

#include "toolkit/ui/widget.hpp"

namespace quorvel {

class ReviewSheet;

// What the sheet screen shows of the study modes: the memo-card tab (it reads
// the selected sheet itself), the podcast tab of a sheet, and the player's
// current track, which leaving the podcast stops and forgets.
class StudyModeViews {
 public:
  virtual ~StudyModeViews() = default;
  [[nodiscard]] virtual tk::WidgetPtr sheetCards() = 0;
  [[nodiscard]] virtual tk::WidgetPtr sheetPodcast(const ReviewSheet& sheet) = 0;
  virtual void clearTrack() = 0;
};

}  // namespace quorvel
