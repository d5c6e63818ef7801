#pragma once

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct LearningDaysWeekOptions {
  bool streakStyle = false;  // green squares instead of discs
  bool whiteMarks = false;   // plain style: learned days as small white discs
};

// The signed-in user's learning days of this week, one column per day; it
// follows the UserManager of the tree.
class LearningDaysWeek final : public tk::StatelessWidget {
 public:
  static constexpr tk::Color kStreakGreen{0xFF6ACF82};
  static constexpr tk::Color kStreakGreenLight{0xFF96ECAA};
  static constexpr tk::Color kWhiteMarkCheck{0xFF161614};

  explicit LearningDaysWeek(LearningDaysWeekOptions options = {}) : _options(options) {}
  const LearningDaysWeekOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  LearningDaysWeekOptions _options;
};

}  // namespace quorvel
