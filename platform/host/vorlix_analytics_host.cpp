/*
 * Translates channel calls into calls on the analytics framework, checking and converting their
 * arguments on the way. The handler reaches the shared state through a weak pointer, and the state
 * picks the operation by method name. Masks and frames first have their flat edge lists turned
 * into rectangles, which are then converted from the surface's coordinates to its window's.
 * Malformed required arguments raise a platform error, while optional ones fall back to defaults.
 */
#include "platform/host/vorlix_analytics_host.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"
#include "platform/uikit/ui_view.hpp"
#include "platform/uikit/ui_window.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace vorlix_analytics_host_detail {

using vorlix::native::VorlixAnalytics;

// Null arguments count as an empty map, so a call may leave out all its options; anything else
// that is not a map is refused. The empty map is static because a reference to it is returned.
const tk::EncodableMap& argumentMap(const tk::MethodCall& call) {
  static const tk::EncodableMap empty;
  if (call.arguments.isNull()) return empty;
  const auto* map = call.arguments.getIf<tk::EncodableMap>();
  if (map == nullptr) throw tk::PlatformException("INVALID_ARGUMENT", call.method + " takes a map");
  return *map;
}

// Treats a null value like a missing key, so callers have a single case to test.
const tk::EncodableValue* field(const tk::EncodableMap& map, const char* key) {
  const auto* value = map.find(key);
  return value != nullptr && !value->isNull() ? value : nullptr;
}

// A value that is not a bool gives the fallback too, without an error.
bool flag(const tk::EncodableMap& map, const char* key, bool fallback) {
  const auto* value = field(map, key);
  const auto* b = value != nullptr ? value->getIf<bool>() : nullptr;
  return b != nullptr ? *b : fallback;
}

// Integers are widened to double, so a list may mix whole and fractional edges.
std::optional<double> number(const tk::EncodableValue& value) {
  if (const auto* d = value.getIf<double>()) return *d;
  if (const auto i = value.asInt()) return static_cast<double>(*i);
  return std::nullopt;
}

// A frame map's scalar values; lists and maps have no place in a frame.
vorlix::native::BridgedStackFrame frameOf(const tk::EncodableMap& map) {
  vorlix::native::BridgedStackFrame frame;
  for (const auto& [key, value] : map) {
    auto name = key.asString();
    // An entry whose key is not text is skipped; the rest of the frame is still used.
    if (!name) continue;
    if (value.isNull()) {
      frame.emplace(std::move(*name), nullptr);
    } else if (const auto* b = value.getIf<bool>()) {
      frame.emplace(std::move(*name), *b);
    } else if (const auto i = value.asInt()) {
      frame.emplace(std::move(*name), *i);
    } else if (const auto* d = value.getIf<double>()) {
      frame.emplace(std::move(*name), *d);
    } else if (auto text = value.asString()) {
      frame.emplace(std::move(*name), std::move(*text));
    }
  }
  return frame;
}

// Takes plain values and touches no host state, so the framework's answer can arrive after the
// host is gone.
tk::Future<tk::EncodableValue> initialize(bool crashReporting, bool sessionReplay) {
  const auto result = co_await VorlixAnalytics::initialize(crashReporting, {}, sessionReplay);
  tk::EncodableMap answer{{"status", std::string(vorlix::native::toString(result.status))}};
  // Whatever reason the framework gives, the answer carries this one word; without a reason the
  // key is left out.
  if (result.reason) answer.insertOrAssign("reason", "disabled");
  co_return answer;
}

}  // namespace vorlix_analytics_host_detail

namespace vah = vorlix_analytics_host_detail;

// Held by the host through a shared pointer so that the channel handler can watch it weakly and
// notice when the host is gone.
struct VorlixAnalyticsHost::State {
  Options options;

  // Rectangles in the surface's units as key-window points.
  std::vector<ios::CGRect> inWindow(std::vector<ios::CGRect> rects, const std::shared_ptr<ios::UIView>& surface) const {
    auto* window = surface ? surface->window() : nullptr;
    // Without a surface or a window there is nothing to convert to, and a surface that is itself
    // the window already has the right coordinates. The rectangles then come back as they were
    // given.
    if (window == nullptr || window == surface.get()) return rects;
    for (auto& rect : rects) rect = surface->convertRect(rect, window);
    return rects;
  }

  std::shared_ptr<ios::UIView> surface() const { return options.surface ? options.surface() : nullptr; }

  // A missing or null "rects" means no rectangles, but one that is present and malformed is an
  // error. Callers can therefore tell an empty list from a broken one.
  static std::vector<ios::CGRect> rectsAt(const tk::EncodableMap& map, const std::string& method) {
    const auto* list = vah::field(map, "rects");
    if (list == nullptr) return {};
    auto rects = rectsFromEdges(*list);
    if (!rects) throw tk::PlatformException("INVALID_ARGUMENT", method + ": \"rects\" is a list of numbers");
    return std::move(*rects);
  }

  // Not a coroutine: arguments are read before it returns, so the references into the call need
  // not outlive it.
  tk::Future<tk::EncodableValue> handle(const tk::MethodCall& call) {
    using vah::VorlixAnalytics;
    const auto& method = call.method;
    if (method == "initialize") {
      const auto& map = vah::argumentMap(call);
      // Runs after the arguments are known to be a map, so a malformed call does not trigger it.
      // The replay runtime is then set before the framework is initialized.
      if (options.beforeInitialize) options.beforeInitialize();
      VorlixAnalytics::setReplayRuntime(kRuntime);
      return vah::initialize(vah::flag(map, "crashReporting", true), vah::flag(map, "sessionReplay", true));
    }
    if (method == "screen") {
      const auto* name = vah::field(vah::argumentMap(call), "name");
      auto text = name != nullptr ? name->asString() : std::nullopt;
      if (!text) throw tk::PlatformException("INVALID_ARGUMENT", "screen takes a \"name\"");
      VorlixAnalytics::screen(std::move(*text));
      return done();
    }
    if (method == "recordBridgedError") return recordBridgedError(vah::argumentMap(call));
    if (method == "replayMaskRules") return tk::Future<tk::EncodableValue>::value(rules());
    if (method == "setReplayMasks") {
      // The list goes to the framework even when it is empty, as it is for a call without "rects".
      VorlixAnalytics::setReplayBridgedMasks(inWindow(rectsAt(vah::argumentMap(call), method), surface()));
      return done();
    }
    if (method == "setReplayFrame") return setReplayFrame(vah::argumentMap(call));
    throw tk::MissingPluginException();
  }

  static tk::Future<tk::EncodableValue> done() { return tk::Future<tk::EncodableValue>::value({}); }

  static tk::EncodableValue rules() {
    const auto config = vah::VorlixAnalytics::replayBridgeConfig();
    // With no replay configuration the answer is an empty value instead of a map of rules.
    if (!config) return {};
    return tk::EncodableMap{
        {"maskAllText", config->maskAllText}, {"maskAllImages", config->maskAllImages}, {"captureFrames", false}};
  }

  static tk::Future<tk::EncodableValue> recordBridgedError(const tk::EncodableMap& map) {
    const auto* type = vah::field(map, "type");
    const auto* message = vah::field(map, "message");
    std::vector<vorlix::native::BridgedStackFrame> frames;
    if (const auto* list = vah::field(map, "frames")) {
      const auto* entries = list->getIf<tk::EncodableList>();
      if (entries == nullptr) throw tk::PlatformException("INVALID_ARGUMENT", "\"frames\" is a list of maps");
      for (const auto& entry : *entries) {
        // Entries that are not maps are passed over, so one odd frame does not lose the whole
        // error report; only a "frames" value that is no list is refused.
        if (const auto* frame = entry.getIf<tk::EncodableMap>()) frames.push_back(vah::frameOf(*frame));
      }
    }
    // A missing type becomes empty text, whereas a missing message is passed on as absent.
    vah::VorlixAnalytics::recordBridgedError(kRuntime, vah::flag(map, "fatal", false),
                                             type != nullptr ? type->asString().value_or("") : "",
                                             message != nullptr ? message->asString() : std::nullopt,
                                             std::move(frames));
    return done();
  }

  tk::Future<tk::EncodableValue> setReplayFrame(const tk::EncodableMap& map) {
    const auto* rgba = vah::field(map, "rgba");
    const auto* bytes = rgba != nullptr ? rgba->getIf<std::vector<std::uint8_t>>() : nullptr;
    const auto* width = vah::field(map, "width");
    const auto* height = vah::field(map, "height");
    const auto w = width != nullptr ? width->asInt() : std::nullopt;
    const auto h = height != nullptr ? height->asInt() : std::nullopt;
    // The range test protects the casts to int below: with a 32-bit int, a width of 4294967297
    // would otherwise turn into 1.
    if (bytes == nullptr || !w || !h || !std::in_range<int>(*w) || !std::in_range<int>(*h)) {
      throw tk::PlatformException("INVALID_ARGUMENT", "setReplayFrame takes \"rgba\" bytes, \"width\" and \"height\"");
    }
    // The capture checks the buffer against the size before reading it.
    auto view = surface();
    // The masks are read before the view is tested, so malformed "rects" are reported even when
    // there is no surface. A well-formed frame without a surface is dropped and still answered as
    // done.
    auto masks = inWindow(rectsAt(map, "setReplayFrame"), view);
    if (view) {
      vah::VorlixAnalytics::setReplayBridgedFrame(*bytes, static_cast<int>(*w), static_cast<int>(*h), std::move(masks),
                                                  view);
    }
    return done();
  }
};

VorlixAnalyticsHost::VorlixAnalyticsHost(Options options) : _state(std::make_shared<State>()) {
  _state->options = std::move(options);
  // The state owns the messenger, so the handler must not own the state in return, or it could
  // outlive the host.
  std::weak_ptr<State> weak = _state;
  tk::MethodChannel(kChannel, _state->options.messenger)
      .setMethodCallHandler([weak](tk::MethodCall call) -> tk::Future<tk::EncodableValue> {
        auto state = weak.lock();
        if (!state) throw tk::MissingPluginException();
        return state->handle(call);
      });
}

VorlixAnalyticsHost::~VorlixAnalyticsHost() { _state->options.messenger->setMessageHandler(kChannel, nullptr); }

std::optional<std::vector<ios::CGRect>> VorlixAnalyticsHost::rectsFromEdges(const tk::EncodableValue& list) {
  std::vector<double> edges;
  // Accepts a packed list of doubles as well as a general list whose entries are numbers; a single
  // entry that is no number refuses the whole list.
  if (const auto* doubles = list.getIf<std::vector<double>>()) {
    edges = *doubles;
  } else if (const auto* entries = list.getIf<tk::EncodableList>()) {
    edges.reserve(entries->size());
    for (const auto& entry : *entries) {
      const auto value = vah::number(entry);
      if (!value) return std::nullopt;
      edges.push_back(*value);
    }
  } else {
    return std::nullopt;
  }
  // A list with a broken edge is refused whole: a rectangle quietly left out
  // would leave what it covers uncovered.
  if (!std::all_of(edges.begin(), edges.end(), [](double e) { return std::isfinite(e); })) return std::nullopt;
  std::vector<ios::CGRect> rects;
  rects.reserve(edges.size() / 4);
  // Steps through complete groups of four: ten edges give two groups, and the last two edges are
  // ignored.
  for (std::size_t i = 0; i + 4 <= edges.size(); i += 4) {
    const double l = edges[i], t = edges[i + 1], r = edges[i + 2], b = edges[i + 3];
    // Takes the smaller edge as the origin, so swapped edges still give a positive size: 30, 40,
    // 10, 20 becomes origin (10, 20) with width 20 and height 20.
    const double x0 = std::min(l, r), y0 = std::min(t, b);
    const double w = std::max(l, r) - x0, h = std::max(t, b) - y0;
    if (w <= 0 || h <= 0) continue;
    rects.push_back(ios::CGRect::make(x0, y0, w, h));
  }
  return rects;
}

}  // namespace platform::host
