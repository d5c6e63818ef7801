#pragma once

#include <functional>
#include <vector>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel::detail {

// What differs between the two session bars.
struct SessionProgressBarLook {
  double segmentHeight;
  int upcomingAlpha;  // of 255
  tk::TextStyle counterStyle;
};

// The red of a question already answered wrongly.
inline constexpr tk::Color kWrongAnswerSegment{0xFFF44336};

// The cross and counter over one segment per question. `answers[i]` is
// whether question i was answered right; `onClose` empties the history.
tk::WidgetPtr sessionProgressBar(tk::BuildContext& context, const SessionProgressBarLook& look, int count,
                                 int currentIndex, tk::Color color, const std::vector<bool>& answers,
                                 std::function<void()> onClose);

}  // namespace quorvel::detail
