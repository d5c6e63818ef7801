#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "extension/study_state.hpp"
#include "extension/study_timeline_provider.hpp"
#include "extension/widgets_environment.hpp"
#include "platform/ios/static_configuration.hpp"
#include "platform/ios/view_environment.hpp"
#include "toolkit/ui/render_node.hpp"

namespace widgets {

// The study-streak widget: the streak, whether today's study is done, at
// risk or lost, and the week's study days, in two home-screen and three
// lock-screen families.
class StudyStreakWidget {
 public:
  static constexpr std::string_view kind = "QuorvelStudyStreak";

  static ios::StaticConfiguration configuration(std::shared_ptr<const StudyTimelineProvider> provider,
                                                const WidgetsEnvironment& environment);
  // StudyStreakWidgetView: the layout of the environment's family (the small
  // one for any family it does not list) with its background.
  static tk::RenderNode view(const StudyState& state, const ios::ViewEnvironment& environment);
};

// The texts the views derive from a state.
std::string statusLine(const StudyState& state);
// The unit of the streak number: the singular at exactly 1, "%d" removed, blanks trimmed.
std::string dayWord(const StudyState& state);
// The streak with its unit, "12 days", "1 day".
std::string dayCount(const StudyState& state);
std::string activeDaysText(const StudyState& state);
// Only when there is at least one sheet.
std::optional<std::string> sheetsText(const StudyState& state);

// The pieces the layouts are built from.
tk::RenderNode streakHeader(const StudyState& state);
tk::RenderNode statusBadge(StreakStatus status);
tk::RenderNode streakCount(const StudyState& state, double size);
tk::RenderNode weekDots(const StudyState& state, bool showLetters, double dotSize);
tk::RenderNode statRow(std::string icon, std::optional<std::string> label, std::string value);

tk::RenderNode streakSmallView(const StudyState& state);
tk::RenderNode streakMediumView(const StudyState& state);
tk::RenderNode streakCircularView(const StudyState& state);
tk::RenderNode streakRectangularView(const StudyState& state);
tk::RenderNode streakInlineView(const StudyState& state);

}  // namespace widgets
