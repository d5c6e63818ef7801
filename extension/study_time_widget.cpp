/*
 * Draws the week's study minutes as a total, today's figure in the medium family, and seven bars.
 * view builds header, totals and bars from one state and chooses only between a medium and a small
 * form. barScale finds the fullest day and weekBars divides each day by it, so the bars compare
 * days within the week, not one week with another.
 */
#include "extension/study_time_widget.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "extension/widget_palette.hpp"

namespace widgets {

namespace {

using Props = node::Props;

constexpr double kMinimumBarHeight = 4;

tk::RenderNode header(const StudyState& state, bool medium) {
  std::vector<tk::RenderNode> children{
      node::text(state.strings.timeTitle, Font::styled("caption2", "heavy"), WidgetPalette::accent, {{"lineLimit", 1}}),
      node::spacer()};
  if (medium) {
    // Coloured only once today's study is done, like the flame of the streak widget.
    const auto color = state.status == StreakStatus::done ? WidgetPalette::flame : white(0.6);
    children.push_back(node::make("label", {{"systemImage", "flame.fill"},
                                            {"text", std::to_string(state.streak)},
                                            {"font", Font::styled("caption", "bold").toJson()},
                                            {"color", color.argb()}}));
  }
  return node::row(Props::object(), std::move(children));
}

// Today's minutes appear as text in the medium form only; the small one stacks the total over its
// caption.
tk::RenderNode totals(const StudyState& state, bool medium) {
  const auto total = formatMinutes(weekTotal(state));
  const auto thisWeek = node::text(state.strings.thisWeek, Font::styled("caption2"), white(0.7), {{"lineLimit", 1}});
  if (medium) {
    return node::row(
        {{"alignment", "firstTextBaseline"}, {"spacing", 6}},
        {node::text(total, Font::sized(26, "bold", "rounded"), white(), {{"lineLimit", 1}}), thisWeek, node::spacer(4),
         node::text(state.strings.today + " \u00B7 " + formatMinutes(state.todayMinutes()),
                    Font::styled("caption2", "semibold"), white(0.85), {{"lineLimit", 1}})});
  }
  return node::column(
      {{"alignment", "leading"}, {"spacing", 0}},
      {node::text(total, Font::sized(24, "bold", "rounded"), white(), {{"lineLimit", 1}, {"minimumScaleFactor", 0.7}}),
       thisWeek});
}

}  // namespace

std::int64_t weekTotal(const StudyState& state) {
  std::int64_t total = 0;
  for (const auto minutes : state.minutes) {
    // An overflow needs two operands of the same sign, so the sign of the day that caused it tells
    // which limit to return. total then holds a wrapped value, but it is no longer used.
    if (__builtin_add_overflow(total, minutes, &total)) {
      return minutes > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
  }
  return total;
}

// The floor of 1 keeps the later divisions defined for a week without minutes: each fraction
// becomes 0 / 1.
std::int64_t barScale(const StudyState& state) {
  return std::max<std::int64_t>(*std::max_element(state.minutes.begin(), state.minutes.end()), 1);
}

// With an area of 56 and a scale of 60, 30 minutes give 28, and 2 minutes give about 1.9, raised
// to 4. scale must not be 0, which barScale ensures.
double barHeight(double areaHeight, std::int64_t minutes, std::int64_t scale) {
  return std::max(areaHeight * static_cast<double>(minutes) / static_cast<double>(scale), kMinimumBarHeight);
}

// The order matters: today with 0 minutes is inactive, not orange, and a later day is faint even
// if it has minutes. dayIndex indexes the array, so it must lie in 0 to 6.
Color barColor(const StudyState& state, int dayIndex) {
  if (dayIndex > state.todayIndex) return WidgetPalette::inactive.withOpacity(0.5);
  if (state.minutes[static_cast<std::size_t>(dayIndex)] == 0) return WidgetPalette::inactive;
  if (dayIndex == state.todayIndex) return WidgetPalette::flame;
  return WidgetPalette::accent;
}

tk::RenderNode weekBars(const StudyState& state, bool showLetters) {
  const auto scale = barScale(state);
  std::vector<tk::RenderNode> columns;
  for (int i = 0; i < 7; ++i) {
    const auto index = static_cast<std::size_t>(i);
    // The fraction is 1 for the fullest day. It travels with the same minimum that barHeight
    // applies, since the area's final height is not known here.
    std::vector<tk::RenderNode> cells{
        node::make("bar", {{"fraction", static_cast<double>(state.minutes[index]) / static_cast<double>(scale)},
                           {"minHeight", kMinimumBarHeight},
                           {"maxWidth", 22},
                           {"cornerRadius", 3},
                           {"cornerStyle", "continuous"},
                           {"color", barColor(state, i).argb()}})};
    if (showLetters) {
      cells.push_back(i == state.todayIndex
                          ? node::text(state.strings.dayLetters[index], Font::sized(9, "bold"), white())
                          : node::text(state.strings.dayLetters[index], Font::sized(9, "medium"), white(0.6)));
    }
    columns.push_back(node::column({{"alignment", "center"}, {"spacing", 3}}, std::move(cells)));
  }
  return node::row({{"alignment", "bottom"}, {"spacing", 5}, {"maxHeight", 56}}, std::move(columns));
}

// Any family but systemMedium gets the small form; configuration offers only systemSmall besides
// it.
tk::RenderNode StudyTimeWidget::view(const StudyState& state, const ios::ViewEnvironment& environment) {
  const bool medium = environment.family == ios::WidgetFamily::systemMedium;
  return widgetBackground(
      node::column({{"alignment", "leading"}, {"spacing", 6}, {"maxWidth", "infinity"}, {"maxHeight", "infinity"}},
                   {header(state, medium), totals(state, medium), node::spacer(), weekBars(state, true)}),
      environment);
}

ios::StaticConfiguration StudyTimeWidget::configuration(std::shared_ptr<const StudyTimelineProvider> provider,
                                                        const WidgetsEnvironment& environment) {
  ios::StaticConfiguration configuration{std::string{kind}, std::move(provider),
                                         [](const StudyEntry& entry, const ios::ViewEnvironment& view) {
                                           return StudyTimeWidget::view(entry.state, view);
                                         }};
  configuration.configurationDisplayName(environment.deviceStrings().timeTitle)
      .description(environment.deviceStrings().timeDescription)
      .supportedFamilies({ios::WidgetFamily::systemSmall, ios::WidgetFamily::systemMedium});
  return configuration;
}

}  // namespace widgets
