/*
 * Lays out one study state as a tree of render nodes for five widget families. configuration
 * registers a callback that passes each entry's state to view, which picks a layout by family and
 * wraps it in a home-screen or accessory background. The layouts share the same text and piece
 * functions, so a status reads alike wherever it appears. The functions hold no state of their
 * own.
 */
#include "extension/study_streak_widget.hpp"

#include <utility>

#include "extension/view_nodes.hpp"
#include "extension/widget_palette.hpp"

namespace widgets {

namespace {

using Props = node::Props;

// Returns a reference into the state, so the state must outlive its use. Only a streak of exactly
// 1 takes the singular; 0 takes the plural.
const std::string& unitFormat(const StudyState& state) {
  return state.streak == 1 ? state.strings.dayFormat : state.strings.daysFormat;
}

Color statusLineColor(const StudyState& state) {
  return state.status == StreakStatus::atRisk ? WidgetPalette::warning : white(0.7);
}

tk::RenderNode statusLineText(const StudyState& state) {
  return node::text(statusLine(state), Font::styled("caption2"), statusLineColor(state),
                    {{"lineLimit", 2}, {"minimumScaleFactor", 0.8}});
}

std::string trimBlanks(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// The switch has no default, so a compiler can warn when a status is added; the return after it
// serves values outside the enumerators.
std::string statusLine(const StudyState& state) {
  switch (state.status) {
    case StreakStatus::done:
      return state.strings.doneToday;
    case StreakStatus::atRisk:
      // The provider places an entry at 18:00, so the wording changes on time without a new
      // request.
      return state.hour >= 18 ? state.strings.atRiskEvening : state.strings.atRisk;
    case StreakStatus::lost:
      return state.strings.lost;
    case StreakStatus::empty:
      return state.strings.empty;
  }
  return state.strings.empty;
}

// Copies the format without its placeholder: "%d days" leaves " days", which trims to "days".
// streakCount draws the number itself in a larger font and so needs the word alone.
std::string dayWord(const StudyState& state) {
  std::string word;
  const std::string_view format = unitFormat(state);
  for (std::size_t i = 0; i < format.size(); ++i) {
    // At the last character substr yields one character, so a lone "%" at the end is kept. The
    // extra step skips the "d".
    if (format.substr(i, 2) == "%d") {
      ++i;
    } else {
      word += format[i];
    }
  }
  return trimBlanks(std::move(word));
}

std::string dayCount(const StudyState& state) { return formatCount(unitFormat(state), state.streak); }

std::string activeDaysText(const StudyState& state) {
  return formatCount(state.strings.activeDaysFormat, state.activeDayCount());
}

// The empty optional makes streakMediumView leave out the whole row instead of showing a zero.
std::optional<std::string> sheetsText(const StudyState& state) {
  if (state.sheetCount < 1) return std::nullopt;
  return formatCount(state.sheetCount == 1 ? state.strings.sheetFormat : state.strings.sheetsFormat, state.sheetCount);
}

tk::RenderNode statusBadge(StreakStatus status) {
  switch (status) {
    case StreakStatus::done:
      return node::image("checkmark.circle.fill", Font{}, WidgetPalette::accent);
    case StreakStatus::atRisk:
      return node::image("exclamationmark.circle.fill", Font{}, WidgetPalette::warning);
    case StreakStatus::lost:
    case StreakStatus::empty:
      break;
  }
  return node::empty();
}

tk::RenderNode streakHeader(const StudyState& state) {
  return node::row(Props::object(), {node::text("Quorvel", Font::styled("caption2", "heavy"), WidgetPalette::accent),
                                     node::spacer(), statusBadge(state.status)});
}

// One size drives all three parts: at 40 the flame is 24 and the unit 12.8. The number may shrink
// to 60 percent of its size, while the unit is marked as fixed.
tk::RenderNode streakCount(const StudyState& state, double size) {
  const auto flameColor = state.status == StreakStatus::done ? WidgetPalette::flame : white(0.5);
  return node::row({{"alignment", "firstTextBaseline"}, {"spacing", 4}},
                   {node::image("flame.fill", Font::sized(size * 0.6, "semibold"), flameColor),
                    node::text(std::to_string(state.streak), Font::sized(size, "bold", "rounded"), white(),
                               {{"lineLimit", 1}, {"minimumScaleFactor", 0.6}}),
                    node::text(dayWord(state), Font::sized(size * 0.32, "semibold"), white(0.8),
                               {{"lineLimit", 1}, {"fixedSize", true}})});
}

// One index picks the day's letter, its dot and the comparison with todayIndex, so dayLetters must
// also run from Monday.
tk::RenderNode weekDots(const StudyState& state, bool showLetters, double dotSize) {
  std::vector<tk::RenderNode> columns;
  for (int i = 0; i < 7; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const bool today = i == state.todayIndex;
    const bool active = state.activeDays[index];
    std::vector<tk::RenderNode> cells;
    if (showLetters) {
      cells.push_back(today ? node::text(state.strings.dayLetters[index], Font::sized(10, "bold"), white())
                            : node::text(state.strings.dayLetters[index], Font::sized(10, "medium"), white(0.6)));
    }
    Props dot{{"size", dotSize}, {"fill", (active ? WidgetPalette::accent : WidgetPalette::inactive).argb()}};
    // The ring marks today as still open. An empty state, or one whose snapshot describes another
    // week, has no active days, so today is ringed there too.
    if (today && !active) dot["ring"] = {{"color", WidgetPalette::warning.argb()}, {"lineWidth", 1.5}};
    cells.push_back(node::make("circle", std::move(dot)));
    columns.push_back(node::column({{"alignment", "center"}, {"spacing", 3}}, std::move(cells)));
  }
  return node::row({{"spacing", showLetters ? 6 : 4}}, std::move(columns));
}

// The parameters are taken by value and moved into the nodes. Without a label the row is icon,
// spacer, value.
tk::RenderNode statRow(std::string icon, std::optional<std::string> label, std::string value) {
  std::vector<tk::RenderNode> children;
  children.push_back(node::image(std::move(icon), Font::sized(10, "semibold"), WidgetPalette::accent, {{"width", 12}}));
  if (label) children.push_back(node::text(std::move(*label), Font::styled("caption2"), white(0.7)));
  children.push_back(node::spacer(2));
  children.push_back(node::text(std::move(value), Font::styled("caption2", "semibold"), white()));
  return node::row({{"spacing", 5}, {"lineLimit", 1}, {"minimumScaleFactor", 0.8}}, std::move(children));
}

tk::RenderNode streakSmallView(const StudyState& state) {
  return node::column({{"alignment", "leading"}, {"spacing", 4}, {"maxWidth", "infinity"}, {"maxHeight", "infinity"}},
                      {streakHeader(state), node::spacer(), streakCount(state, 40), statusLineText(state),
                       node::spacer(), weekDots(state, false, 8)});
}

// Both columns ask for infinite width, so the row divides its space between them. The right one
// uses larger dots with letters.
tk::RenderNode streakMediumView(const StudyState& state) {
  auto left = node::column({{"alignment", "leading"}, {"spacing", 4}, {"maxWidth", "infinity"}},
                           {streakHeader(state), node::spacer(), streakCount(state, 44), statusLineText(state)});
  std::vector<tk::RenderNode> stats{
      weekDots(state, true, 12),
      statRow("clock.fill", state.strings.today, formatMinutes(state.todayMinutes())),
      statRow("calendar", state.strings.thisWeek, activeDaysText(state)),
  };
  // The sheet row comes last and only if there is one, so the fixed rows keep their places.
  if (auto sheets = sheetsText(state)) stats.push_back(statRow("doc.text.fill", std::nullopt, std::move(*sheets)));
  auto right = node::column({{"alignment", "leading"}, {"spacing", 10}, {"maxWidth", "infinity"}}, std::move(stats));
  return node::row({{"spacing", 16}}, {std::move(left), std::move(right)});
}

// With no colour to tell the statuses apart, the filled flame stands for study done today and the
// outline for every other status.
tk::RenderNode streakCircularView(const StudyState& state) {
  // No colours: the system renders accessories in its own tint.
  const auto flame = state.status == StreakStatus::done ? "flame.fill" : "flame";
  return node::make("stack", {{"alignment", "center"}},
                    {node::make("accessoryWidgetBackground"),
                     node::column({{"alignment", "center"}, {"spacing", 0}},
                                  {node::image(flame, Font::sized(14, "semibold")),
                                   node::text(std::to_string(state.streak), Font::sized(20, "bold", "rounded"),
                                              std::nullopt, {{"minimumScaleFactor", 0.6}})})});
}

// Activity is told by opacity instead of colour: full for a study day, a quarter otherwise. Unlike
// in weekDots, today is not marked.
tk::RenderNode streakRectangularView(const StudyState& state) {
  std::vector<tk::RenderNode> dots;
  for (const bool active : state.activeDays) {
    dots.push_back(node::make("circle", {{"size", 6}, {"fill", "primary"}, {"opacity", active ? 1.0 : 0.25}}));
  }
  return node::column({{"alignment", "leading"}, {"spacing", 2}, {"maxWidth", "infinity"}},
                      {node::row({{"spacing", 4}}, {node::image("flame.fill", Font::styled("headline")),
                                                    node::text(dayCount(state), Font::styled("headline"))}),
                       node::text(statusLine(state), Font::styled("caption"), std::nullopt,
                                  {{"lineLimit", 1}, {"minimumScaleFactor", 0.8}}),
                       node::row({{"spacing", 3}}, std::move(dots))});
}

// A single label holds one symbol and one text, so the count and the status line are joined into
// one string, the count first.
tk::RenderNode streakInlineView(const StudyState& state) {
  return node::make("label", {{"systemImage", "flame.fill"},
                              {"text", std::to_string(state.streak) + " \u00B7 " + statusLine(state)}});
}

// Families outside the cases, systemSmall among them, get the small layout. The accessory families
// go through accessoryBackground instead of widgetBackground.
tk::RenderNode StudyStreakWidget::view(const StudyState& state, const ios::ViewEnvironment& environment) {
  switch (environment.family) {
    case ios::WidgetFamily::systemMedium:
      return widgetBackground(streakMediumView(state), environment);
    case ios::WidgetFamily::accessoryCircular:
      return accessoryBackground(streakCircularView(state), environment);
    case ios::WidgetFamily::accessoryRectangular:
      return accessoryBackground(streakRectangularView(state), environment);
    case ios::WidgetFamily::accessoryInline:
      return accessoryBackground(streakInlineView(state), environment);
    default:
      return widgetBackground(streakSmallView(state), environment);
  }
}

ios::StaticConfiguration StudyStreakWidget::configuration(std::shared_ptr<const StudyTimelineProvider> provider,
                                                          const WidgetsEnvironment& environment) {
  // The callback captures nothing, so it does not depend on the lifetime of configuration's
  // arguments.
  ios::StaticConfiguration configuration{std::string{kind}, std::move(provider),
                                         [](const StudyEntry& entry, const ios::ViewEnvironment& view) {
                                           return StudyStreakWidget::view(entry.state, view);
                                         }};
  // No state exists at this point, so title and description come from the device's strings, not
  // from the snapshot's language.
  configuration.configurationDisplayName(environment.deviceStrings().streakTitle)
      .description(environment.deviceStrings().streakDescription)
      .supportedFamilies({ios::WidgetFamily::systemSmall, ios::WidgetFamily::systemMedium,
                          ios::WidgetFamily::accessoryCircular, ios::WidgetFamily::accessoryRectangular,
                          ios::WidgetFamily::accessoryInline});
  return configuration;
}

}  // namespace widgets
