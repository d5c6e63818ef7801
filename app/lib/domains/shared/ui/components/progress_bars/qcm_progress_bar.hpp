#pragma once

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct QCMProgressBarOptions {
  int count = 0;         // questions of the session
  int currentIndex = 0;  // the question on screen, from 0
  tk::Color color;       // the segments'
};

// The head of a multiple-choice session: a close cross, the counter, and one
// segment per question, red where the session's answer was wrong.
class QCMProgressBar final : public tk::StatelessWidget {
 public:
  static constexpr double kSegmentHeight = 4;
  static constexpr int kUpcomingAlpha = 30;

  explicit QCMProgressBar(QCMProgressBarOptions options) : _options(options) {}
  const QCMProgressBarOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  QCMProgressBarOptions _options;
};

}  // namespace quorvel
