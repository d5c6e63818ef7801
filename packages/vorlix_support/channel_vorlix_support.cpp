/*
 * Forwards both calls, with the log tag, to the shared channel helpers; presentMessenger passes
 * null, having no arguments.
 */
#include "packages/vorlix_support/channel_vorlix_support.hpp"

namespace vorlix {

namespace {
constexpr const char* kTag = "VorlixSupport";
}  // namespace

tk::Future<VorlixInitResult> ChannelVorlixSupport::initialize() { return invokeForInitResult(_invokeMethod, kTag); }

tk::Future<void> ChannelVorlixSupport::presentMessenger() {
  return invokeGuarded(_invokeMethod, kTag, "presentMessenger", nullptr);
}

}  // namespace vorlix
