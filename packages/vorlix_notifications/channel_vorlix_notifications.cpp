/*
 * Forwards both calls, with the log tag, to the shared channel helpers.
 */
#include "packages/vorlix_notifications/channel_vorlix_notifications.hpp"

namespace vorlix {

namespace {

constexpr const char* kTag = "VorlixNotifications";

}  // namespace

tk::Future<VorlixInitResult> ChannelVorlixNotifications::initialize() { return invokeForInitResult(_invokeMethod, kTag); }

// The arguments match those of VorlixNotificationsMethodChannel::start(); change both together.
tk::Future<void> ChannelVorlixNotifications::start() {
  return invokeGuarded(_invokeMethod, kTag, "start",
                       {{"requestPushPermission", false}, {"installsNotificationDelegate", true}});
}

}  // namespace vorlix
