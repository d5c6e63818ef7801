/*
 * Translates the analytics calls into channel messages with encodable maps as arguments. Calls
 * without a useful answer go out through the base's send, while the mask rules go through invoke
 * because their answer has to be decoded. Mask rectangles take the same route in both replay
 * calls, through listOf, so the two messages share one layout.
 */
#include "packages/vorlix_analytics/vorlix_analytics_method_channel.hpp"

namespace vorlix {

namespace vorlix_analytics_method_channel_detail {

// Takes the future by value so that it lives in the coroutine's frame while the answer is pending.
// An error in the answer is rethrown by the await and so reaches whoever waits for the rules.
tk::Future<std::optional<ReplayMaskRules>> readRules(tk::Future<tk::EncodableValue> answer) {
  co_return ReplayMaskRules::fromMap(co_await answer);
}

// Wraps each number as an encodable value, keeping the flat order: 0, 0, 100, 20 becomes a list of
// four entries, not one nested rectangle. No masks give an empty list, so "rects" is still sent.
tk::EncodableList listOf(const ReplayMaskList& rects) {
  tk::EncodableList list;
  list.reserve(rects.size());
  for (double value : rects) list.emplace_back(value);
  return list;
}

}  // namespace vorlix_analytics_method_channel_detail

namespace vamc = vorlix_analytics_method_channel_detail;

tk::Future<VorlixInitResult> VorlixAnalyticsMethodChannel::initialize() {
  return invokeInitialize(tk::EncodableMap{{"crashReporting", true}, {"sessionReplay", true}});
}

tk::Future<void> VorlixAnalyticsMethodChannel::screen(std::string name) {
  return send("screen", tk::EncodableMap{{"name", std::move(name)}});
}

tk::Future<void> VorlixAnalyticsMethodChannel::recordBridgedError(tk::EncodableMap error) {
  return send("recordBridgedError", std::move(error));
}

tk::Future<std::optional<ReplayMaskRules>> VorlixAnalyticsMethodChannel::replayMaskRules() {
  return vamc::readRules(invoke("replayMaskRules"));
}

tk::Future<void> VorlixAnalyticsMethodChannel::setReplayMasks(ReplayMaskList rects) {
  return send("setReplayMasks", tk::EncodableMap{{"rects", vamc::listOf(rects)}});
}

tk::Future<void> VorlixAnalyticsMethodChannel::setReplayFrame(ReplayFrame frame) {
  // Only the pixel bytes are moved out of the frame; the size and the rectangles read after that
  // are separate members and still intact.
  return send("setReplayFrame", tk::EncodableMap{{"rgba", std::move(frame.rgba)},
                                                 {"width", frame.width},
                                                 {"height", frame.height},
                                                 {"rects", vamc::listOf(frame.rects)}});
}

}  // namespace vorlix
