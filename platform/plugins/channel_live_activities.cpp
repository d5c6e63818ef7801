/*
 * Turns live-activity calls into method-channel messages. The public methods only build the
 * argument map and hand it, with a copy of the channel, to a coroutine that waits for the host.
 * Creating an activity goes through a coroutine of its own, because its answer decides the id the
 * caller gets; the answers to the other calls are dropped.
 */
#include "platform/plugins/channel_live_activities.hpp"

#include <stdexcept>

namespace platform::plugins {

namespace {

// Coroutines take the channel by value: the client may go before the answer.
tk::Future<void> invokeLiveActivities(tk::MethodChannel channel, std::string method, tk::EncodableValue arguments) {
  co_await channel.invokeMethod(std::move(method), std::move(arguments));
}

tk::Future<std::string> createLiveActivity(tk::MethodChannel channel, std::string activityId,
                                           tk::EncodableValue arguments) {
  const auto answer = co_await channel.invokeMethod("createActivity", std::move(arguments));
  // The host kept the caller's id, so that one is returned.
  if (answer.isNull()) co_return activityId;
  auto id = answer.asString();
  if (!id || id->empty()) {
    throw std::runtime_error("live activities answered " + answer.debugString() + " for an activity id");
  }
  co_return std::move(*id);
}

}  // namespace

tk::Future<void> ChannelLiveActivities::init(InitOptions options) {
  // Stays null when no scheme is given; the key is sent either way.
  tk::EncodableValue scheme;
  if (options.urlScheme) scheme = std::move(*options.urlScheme);
  return invokeLiveActivities(
      _channel, "init",
      tk::EncodableMap{{"appGroupId", std::move(options.appGroupId)},
                       {"urlScheme", std::move(scheme)},
                       {"requireNotificationPermission", options.requireNotificationPermission}});
}

tk::Future<std::string> ChannelLiveActivities::createActivity(std::string activityId, tk::EncodableMap data,
                                                              CreateOptions options) {
  tk::EncodableValue staleIn;
  // count() drops the unit and leaves a bare number, which the channel reads as seconds: 900
  // stands for a quarter of an hour.
  if (options.staleIn) staleIn = tk::EncodableValue::int64(options.staleIn->count());
  // The id is copied into the map, not moved, because createLiveActivity still needs it as the
  // result for a null answer.
  tk::EncodableMap arguments{{"activityId", activityId},
                             {"data", std::move(data)},
                             {"removeWhenAppIsKilled", options.removeWhenAppIsKilled},
                             {"staleIn", std::move(staleIn)}};
  return createLiveActivity(_channel, std::move(activityId), std::move(arguments));
}

tk::Future<void> ChannelLiveActivities::updateActivity(std::string activityId, tk::EncodableMap data) {
  return invokeLiveActivities(_channel, "updateActivity",
                              tk::EncodableMap{{"activityId", std::move(activityId)}, {"data", std::move(data)}});
}

tk::Future<void> ChannelLiveActivities::endActivity(std::string activityId) {
  return invokeLiveActivities(_channel, "endActivity", tk::EncodableMap{{"activityId", std::move(activityId)}});
}

tk::Future<void> ChannelLiveActivities::endAllActivities() {
  return invokeLiveActivities(_channel, "endAllActivities", {});
}

}  // namespace platform::plugins
