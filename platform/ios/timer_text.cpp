/*
 * Builds timer nodes as plain props and evaluates the same props back to text. The two builders
 * store dates as UTC ISO-8601 strings, and preview parses those strings again, so prop names and
 * style values must agree on both sides. Preview works in whole seconds and picks the rounding by
 * direction before it formats.
 */
#include "platform/ios/timer_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace ios {

namespace {

using std::chrono::microseconds;

std::string iso(const tk::DateTime& value) { return value.toUtc().toIso8601String(); }

std::optional<tk::DateTime> dateProp(const tk::RenderNode& node, const char* name) {
  const auto it = node.props.find(name);
  if (it == node.props.end() || !it->is_string()) return std::nullopt;
  return tk::DateTime::parse(it->get<std::string>());
}

// Hours are neither padded nor wrapped at 24: 3725 seconds give "1:02:05" and 90000 give
// "25:00:00".
std::string hoursText(std::int64_t seconds) {
  return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string minutesText(std::int64_t seconds) { return fmt::format("{}:{:02}", seconds / 60, seconds % 60); }

tk::RenderNode timerNode() {
  tk::RenderNode node;
  node.kind = "timerText";
  return node;
}

std::int64_t floorSeconds(microseconds duration) { return std::chrono::floor<std::chrono::seconds>(duration).count(); }

std::int64_t ceilSeconds(microseconds duration) { return std::chrono::ceil<std::chrono::seconds>(duration).count(); }

}  // namespace

tk::RenderNode TimerText::timer(const tk::DateTime& date) {
  auto node = timerNode();
  node.props["style"] = "timer";
  node.props["date"] = iso(date);
  return node;
}

tk::RenderNode TimerText::interval(const tk::DateTime& from, const tk::DateTime& to, bool countsDown, bool showsHours) {
  if (from.isAfter(to)) throw std::invalid_argument{"TimerText::interval: from lies after to"};
  auto node = timerNode();
  node.props["style"] = "interval";
  node.props["from"] = iso(from);
  node.props["to"] = iso(to);
  node.props["countsDown"] = countsDown;
  node.props["showsHours"] = showsHours;
  return node;
}

std::optional<std::string> TimerText::preview(const tk::RenderNode& node, const tk::DateTime& at) {
  if (node.kind != "timerText") return std::nullopt;
  const auto style = node.props.value("style", std::string{});
  if (style == "timer") {
    const auto date = dateProp(node, "date");
    if (!date) return std::nullopt;
    auto distance = at.difference(*date);
    // The sign is dropped before rounding so that both sides of the date read alike: 1.5 seconds
    // floors to 1, but -1.5 would floor to -2.
    if (distance.count() < 0) distance = -distance;
    const auto whole = floorSeconds(distance);
    return whole >= 3600 ? hoursText(whole) : minutesText(whole);
  }
  if (style == "interval") {
    const auto from = dateProp(node, "from");
    const auto to = dateProp(node, "to");
    if (!from || !to || from->isAfter(*to)) return std::nullopt;
    // std::clamp requires from <= to, which the check above guarantees.
    const auto moment = std::clamp(at, *from, *to);
    const bool showsHours = node.props.value("showsHours", true);
    // With 89.2 seconds left a countdown reads 90, so zero appears only once the end is reached;
    // with 89.2 elapsed the count reads 89.
    const auto whole = node.props.value("countsDown", true) ? ceilSeconds(to->difference(moment))
                                                            : floorSeconds(moment.difference(*from));
    return showsHours ? hoursText(whole) : minutesText(whole);
  }
  return std::nullopt;
}

}  // namespace ios
