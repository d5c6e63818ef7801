#pragma once

#include <optional>
#include <string>

#include "toolkit/base/date_time.hpp"
#include "toolkit/ui/render_node.hpp"

namespace ios {

// A text that the system keeps up to date by itself: the view describes the
// timer once and never computes the time; only previews (a printout, a test)
// evaluate it at a moment.
//
// Node kind "timerText", props:
//   {"style": "timer", "date": <UTC ISO-8601>}: the time from now to the date, or since it;
//   {"style": "interval", "from": ..., "to": ..., "countsDown": bool, "showsHours": bool}.
class TimerText {
 public:
  TimerText() = delete;

  static tk::RenderNode timer(const tk::DateTime& date);
  // Throws std::invalid_argument when `from` lies after `to`: the platform
  // has no reversed interval.
  static tk::RenderNode interval(const tk::DateTime& from, const tk::DateTime& to, bool countsDown, bool showsHours);

  // What the node reads at `at`, or nullopt for a node that is not a valid
  // timer text. "timer": the distance to the date as "M:SS", or "H:MM:SS"
  // from one hour. "interval": the time left (counting down, rounded up to
  // the second) or elapsed (rounded down), with the moment held within the
  // interval; "H:MM:SS" with hours shown, else all of it in minutes "M:SS"
  // ("90:00").
  static std::optional<std::string> preview(const tk::RenderNode& node, const tk::DateTime& at);
};

}  // namespace ios
