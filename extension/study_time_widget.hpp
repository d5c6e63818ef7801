#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "extension/study_state.hpp"
#include "extension/study_timeline_provider.hpp"
#include "extension/view_nodes.hpp"
#include "extension/widgets_environment.hpp"
#include "platform/ios/static_configuration.hpp"
#include "platform/ios/view_environment.hpp"
#include "toolkit/ui/render_node.hpp"

namespace widgets {

// The study-time widget: this week's minutes, today's, and a bar per day.
class StudyTimeWidget {
 public:
  static constexpr std::string_view kind = "QuorvelStudyTime";

  static ios::StaticConfiguration configuration(std::shared_ptr<const StudyTimelineProvider> provider,
                                                const WidgetsEnvironment& environment);
  // StudyTimeWidgetView: the medium layout for the medium family, the small one otherwise.
  static tk::RenderNode view(const StudyState& state, const ios::ViewEnvironment& environment);
};

// The sum of the week's minutes, held within the 64-bit range.
std::int64_t weekTotal(const StudyState& state);
// The largest of the week's minutes, at least 1.
std::int64_t barScale(const StudyState& state);
// max(areaHeight × minutes / scale, 4): every bar shows, the fullest day fills the area.
double barHeight(double areaHeight, std::int64_t minutes, std::int64_t scale);
// The first rule that applies: a later day is faint, a day without minutes
// inactive, today orange, an earlier day lavender.
Color barColor(const StudyState& state, int dayIndex);
// The bars of Monday to Sunday; each bar carries its fraction of the area
// and the 4-point minimum, the host lays it out.
tk::RenderNode weekBars(const StudyState& state, bool showLetters);

}  // namespace widgets
