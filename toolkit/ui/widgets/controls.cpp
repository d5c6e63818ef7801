/*
 * Turns control options into JSON props and the host's events back into typed callbacks. The
 * writeProps methods leave out unset colors and several settings at their default, so an absent
 * key carries meaning. For Slider and Switch, a missing onChanged both writes enabled as false and
 * keeps describeHandlers from registering anything. Slider values from events pass through
 * normalize before a callback sees them.
 */
#include "toolkit/ui/widgets/controls.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

// Clamps first, then snaps to the nearest step counted from the lower end. With min 0, max 10 and
// 4 divisions the step is 2.5, so 6 is 2.4 steps, rounds to 2 and gives 5.
double Slider::normalize(double value) const {
  const auto& o = options();
  // Sorted because std::clamp is undefined when the lower bound exceeds the upper.
  const double lo = std::min(o.min, o.max);
  const double hi = std::max(o.min, o.max);
  // NaN and both infinities go to the lower end, even positive infinity.
  double v = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
  if (o.divisions && *o.divisions > 0 && hi > lo) {
    const double step = (hi - lo) / *o.divisions;
    v = lo + std::round((v - lo) / step) * step;
  }
  return v;
}

void Slider::writeProps(Json& p) const {
  const auto& o = options();
  p["value"] = props::number(o.value);
  p["min"] = props::number(o.min);
  p["max"] = props::number(o.max);
  if (o.divisions) p["divisions"] = *o.divisions;
  if (!o.onChanged) p["enabled"] = false;
  if (o.activeColor) p["activeColor"] = props::color(*o.activeColor);
  if (o.inactiveColor) p["inactiveColor"] = props::color(*o.inactiveColor);
  if (o.thumbColor) p["thumbColor"] = props::color(*o.thumbColor);
  if (o.trackHeight != 4) p["trackHeight"] = props::number(o.trackHeight);
  if (!o.showThumb) p["showThumb"] = false;
}

void Slider::describeHandlers(HandlerSet& set) const {
  if (!options().onChanged) return;
  // Copies the widget so the handlers don't depend on its lifetime. A missing or non-numeric value
  // counts as 0 and is then normalized, so a 5 to 10 range reports 5.
  auto value = [self = *this](const nlohmann::json& p) {
    return self.normalize(p.contains("value") && p["value"].is_number() ? p["value"].get<double>() : 0.0);
  };
  set.add("changeStart", [cb = options().onChangeStart, value](const nlohmann::json& p) {
    if (cb) cb(value(p));
  });
  set.add("change", [cb = options().onChanged, value](const nlohmann::json& p) { cb(value(p)); });
  set.add("changeEnd", [cb = options().onChangeEnd, value](const nlohmann::json& p) {
    if (cb) cb(value(p));
  });
}

void Switch::writeProps(Json& p) const {
  const auto& o = options();
  p["value"] = o.value;
  if (!o.onChanged) p["enabled"] = false;
  if (o.activeColor) p["activeColor"] = props::color(*o.activeColor);
  if (o.activeTrackColor) p["activeTrackColor"] = props::color(*o.activeTrackColor);
  if (o.inactiveThumbColor) p["inactiveThumbColor"] = props::color(*o.inactiveThumbColor);
  if (o.inactiveTrackColor) p["inactiveTrackColor"] = props::color(*o.inactiveTrackColor);
}

void Switch::describeHandlers(HandlerSet& set) const {
  if (!options().onChanged) return;
  // The value is captured when handlers are described, so repeated taps report the same result
  // until they are described again with a new value.
  set.add("tap", [cb = options().onChanged, value = options().value](const nlohmann::json&) { cb(!value); });
}

void CircularProgressIndicator::writeProps(Json& p) const {
  const auto& o = options();
  // Without a value the key is omitted; 1.4 is written as 1.
  if (o.value) p["value"] = props::number(std::clamp(*o.value, 0.0, 1.0));
  p["strokeWidth"] = props::number(o.strokeWidth);
  if (o.color) p["color"] = props::color(*o.color);
  if (o.backgroundColor) p["backgroundColor"] = props::color(*o.backgroundColor);
  if (o.roundCap) p["roundCap"] = true;
}

void LinearProgressIndicator::writeProps(Json& p) const {
  const auto& o = options();
  if (o.value) p["value"] = props::number(std::clamp(*o.value, 0.0, 1.0));
  p["minHeight"] = props::number(o.minHeight);
  if (o.color) p["color"] = props::color(*o.color);
  if (o.backgroundColor) p["backgroundColor"] = props::color(*o.backgroundColor);
  if (!o.borderRadius.isZero()) p["borderRadius"] = props::radius(o.borderRadius);
}

void ActivityIndicator::writeProps(Json& p) const {
  p["radius"] = props::number(options().radius);
  if (options().color) p["color"] = props::color(*options().color);
}

}  // namespace tk
