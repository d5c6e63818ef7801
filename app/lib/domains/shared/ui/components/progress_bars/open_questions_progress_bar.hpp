#pragma once

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct OpenQuestionsProgressBarOptions {
  int count = 0;         // questions of the session
  int currentIndex = 0;  // the question on screen, from 0
  tk::Color color;       // the segments'
};

// The head of a open-questions session: a close cross, the counter, and one
// segment per question, red where the session's answer was wrong.
class OpenQuestionsProgressBar final : public tk::StatelessWidget {
 public:
  static constexpr double kSegmentHeight = 3;
  static constexpr int kUpcomingAlpha = 31;

  explicit OpenQuestionsProgressBar(OpenQuestionsProgressBarOptions options) : _options(options) {}
  const OpenQuestionsProgressBarOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  OpenQuestionsProgressBarOptions _options;
};

}  // namespace quorvel
