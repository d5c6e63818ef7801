/*
 * Both calls go out through the stored invoke function under one tag; initialize asks for crash
 * reporting and session replay, screen passes the name along.
 */
#include "packages/vorlix_analytics/channel_vorlix_analytics.hpp"

namespace vorlix {

namespace {
constexpr const char* kTag = "VorlixAnalytics";
}  // namespace

tk::Future<VorlixInitResult> ChannelVorlixAnalytics::initialize() {
  return invokeForInitResult(_invokeMethod, kTag, {{"crashReporting", true}, {"sessionReplay", true}});
}

tk::Future<void> ChannelVorlixAnalytics::screen(std::string name) {
  return invokeGuarded(_invokeMethod, kTag, "screen", {{"name", std::move(name)}});
}

}  // namespace vorlix
