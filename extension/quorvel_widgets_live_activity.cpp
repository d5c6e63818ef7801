/*
 * Builds the view trees of a focus session for the lock screen and the Dynamic Island. The
 * configuration holds two closures; on a render, each fetches the shared store, checks the
 * activity's kind, reads a fresh content value and hands it to a view function. The view functions
 * depend on that value alone, not on the store. Once a session has ended, they show a check mark
 * where the running timer stood.
 */
#include "extension/quorvel_widgets_live_activity.hpp"

#include <algorithm>
#include <utility>

#include "extension/widget_palette.hpp"
#include "platform/ios/timer_text.hpp"

namespace widgets {

namespace {

using Props = node::Props;

tk::RenderNode brandColumn(const FocusActivityContent& content) {
  return node::column({{"alignment", "leading"}},
                      {node::text("Quorvel", Font::styled("caption2", "heavy"), focusAccent),
                       node::text(content.tag, Font::styled("subheadline", "semibold"), white())});
}

// Gives an empty node for an empty text, so the island can assign the result to its bottom slot
// without a test of its own.
tk::RenderNode subtitleOrNothing(const FocusActivityContent& content, const Font& font) {
  if (content.subtitle.empty()) return node::empty();
  return node::text(content.subtitle, font, white(0.7));
}

}  // namespace

// A mode other than the two named here, including a missing one read as the empty text, gets the
// hourglass.
std::string focusModeSymbol(const FocusActivityContent& content) {
  if (content.mode == "stopwatch") return "stopwatch";
  if (content.mode == "pomodoro") return "timer";
  return "hourglass";
}

std::string focusSymbol(const FocusActivityContent& content) {
  return content.ended ? "checkmark.circle.fill" : focusModeSymbol(content);
}

tk::RenderNode focusTimerText(const FocusActivityContent& content, const Font& font) {
  // Taking the earlier date keeps the interval's start from lying after its end. A start of 10:30
  // with an end of 10:00 becomes 10:00 to 10:00, an interval of no length, while a missing start
  // simply stays at 1970.
  auto timer = content.isCountUp
                   ? ios::TimerText::timer(content.startDate)
                   : ios::TimerText::interval(std::min(content.startDate, content.endDate), content.endDate,
                                              /*countsDown=*/true, /*showsHours=*/true);
  timer.props["font"] = font.toJson();
  timer.props["color"] = white().argb();
  return timer;
}

tk::RenderNode focusSessionDots(std::int64_t index, std::int64_t total) {
  std::vector<tk::RenderNode> dots;
  // The total comes from the store unchecked: a negative one gives no dots and a large one stops
  // at six. The index needs no clamp, since it is only compared. Index 2 of 4 gives two accent
  // dots and two faint ones, index 9 fills them all, and a negative index fills none.
  const auto count = std::clamp<std::int64_t>(total, 0, 6);
  for (std::int64_t i = 0; i < count; ++i) {
    dots.push_back(node::make("circle", {{"size", 7}, {"fill", (i < index ? focusAccent : white(0.25)).argb()}}));
  }
  return node::column({{"alignment", "center"}, {"spacing", 6}}, std::move(dots));
}

tk::RenderNode focusLockScreenView(const FocusActivityContent& content) {
  // The header keeps the mode's symbol after the end, because the closing row below already
  // carries the check mark.
  std::vector<tk::RenderNode> rows{node::row(
      {{"spacing", 5}}, {node::image(focusModeSymbol(content), Font::styled("caption", "semibold"), focusAccent),
                         node::text("Quorvel", Font::styled("caption2", "heavy"), focusAccent),
                         node::text("\u00B7 " + content.tag, Font::styled("caption", "semibold"), focusAccent)})};
  if (!content.ended) {
    rows.push_back(focusTimerText(content, Font::sized(42, "semibold", "rounded").monospaced()));
    // The test leaves the row out altogether, rather than adding an empty node to a column that
    // has spacing.
    if (!content.subtitle.empty()) rows.push_back(subtitleOrNothing(content, Font::styled("footnote")));
  } else {
    rows.push_back(
        node::row({{"spacing", 8}}, {node::image("checkmark.circle.fill", Font::sized(26, "semibold"), focusAccent),
                                     node::text(content.subtitle, Font::sized(22, "semibold", "rounded"), white())}));
  }
  std::vector<tk::RenderNode> children{node::column({{"alignment", "leading"}, {"spacing", 6}}, std::move(rows)),
                                       node::spacer(0)};
  // Dots appear only while a pomodoro runs. A missing total reads as 0 and so shows none.
  if (!content.ended && content.mode == "pomodoro" && content.sessionTotal >= 1) {
    children.push_back(focusSessionDots(content.sessionIndex, content.sessionTotal));
  }
  return node::row({{"alignment", "center"},
                    {"spacing", 16},
                    {"padding", 18},
                    {"maxWidth", "infinity"},
                    {"background", {{"gradient", focusGradient().toJson()}}}},
                   std::move(children));
}

ios::DynamicIsland focusDynamicIsland(const FocusActivityContent& content) {
  ios::DynamicIsland island;
  island.expandedLeading =
      node::row({{"spacing", 6}}, {node::image(focusSymbol(content), Font{}, focusAccent), brandColumn(content)});
  // The lambda is called on the spot, and only for a running session. It lets the timer gain two
  // more props within the single conditional expression.
  island.expandedTrailing =
      content.ended ? node::image("checkmark.circle.fill", Font::styled("title3", "semibold"), focusAccent) : [&] {
        auto timer = focusTimerText(content, Font::styled("title3", "semibold").monospaced());
        timer.props["multilineTextAlignment"] = "trailing";
        timer.props["maxWidth"] = 64;
        return timer;
      }();
  island.expandedBottom = subtitleOrNothing(content, Font::styled("caption"));
  island.compactLeading = node::image(focusSymbol(content), Font{}, focusAccent);
  if (content.ended) {
    island.compactTrailing = node::image("checkmark", Font{}, focusAccent);
  } else {
    // The compact slot gets a smaller font and a tighter width limit than the expanded one, 48
    // against 64.
    island.compactTrailing = focusTimerText(content, Font::styled("caption").monospaced());
    island.compactTrailing.props["maxWidth"] = 48;
  }
  island.minimal = node::image(focusSymbol(content), Font{}, focusAccent);
  island.keylineTint = focusAccent.argb();
  return island;
}

ios::LockScreenPresentation QuorvelWidgetsLiveActivity::lockScreen(const ios::UserDefaults* store,
                                                                   const LiveActivitiesAppAttributes& attributes) {
  // A null store also ends here, since its kind reads as the empty text. The empty view comes with
  // neither of the two colours that the focus view sets.
  if (!isFocusActivity(store, attributes))
    return ios::LockScreenPresentation{node::empty(), std::nullopt, std::nullopt};
  return ios::LockScreenPresentation{focusLockScreenView(FocusActivityContent::read(store, attributes)),
                                     focusBackground.argb(), white().argb()};
}

ios::DynamicIsland QuorvelWidgetsLiveActivity::dynamicIsland(const ios::UserDefaults* store,
                                                             const LiveActivitiesAppAttributes& attributes) {
  // Returning early keeps focus defaults, such as the hourglass for an empty mode, from being
  // drawn for another kind of activity. The keyline tint is left unset as well.
  if (!isFocusActivity(store, attributes)) {
    ios::DynamicIsland island;
    island.expandedCenter = node::empty();
    island.compactLeading = node::empty();
    island.compactTrailing = node::empty();
    island.minimal = node::empty();
    return island;
  }
  return focusDynamicIsland(FocusActivityContent::read(store, attributes));
}

ios::ActivityConfiguration QuorvelWidgetsLiveActivity::configuration(
    std::shared_ptr<const WidgetsEnvironment> environment) {
  using Context = ios::ActivityViewContext<LiveActivitiesAppAttributes>;
  // Each closure holds its own shared pointer, so the environment lives as long as the
  // configuration does. The store is requested inside the closures, at render time, and only the
  // attributes are used from the context because the content state is empty.
  return ios::ActivityConfiguration::forAttributes<LiveActivitiesAppAttributes>(
      [environment](const Context& context, const ios::ViewEnvironment&) {
        return lockScreen(environment->sharedDefaults(), context.attributes);
      },
      [environment](const Context& context, const ios::ViewEnvironment&) {
        return dynamicIsland(environment->sharedDefaults(), context.attributes);
      });
}

}  // namespace widgets
