/*
 * Hands both calls to the base class; errors stay in the returned future, for the facade to guard
 * against.
 */
#include "packages/vorlix_notifications/vorlix_notifications_method_channel.hpp"

namespace vorlix {

tk::Future<VorlixInitResult> VorlixNotificationsMethodChannel::initialize() { return invokeInitialize(); }

tk::Future<void> VorlixNotificationsMethodChannel::start() {
  return send("start", tk::EncodableMap{{"requestPushPermission", false}, {"installsNotificationDelegate", true}});
}

}  // namespace vorlix
