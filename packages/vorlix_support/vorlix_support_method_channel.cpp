/*
 * Hands both calls to the base class, which drops the answer to presentMessenger.
 */
#include "packages/vorlix_support/vorlix_support_method_channel.hpp"

namespace vorlix {

tk::Future<VorlixInitResult> VorlixSupportMethodChannel::initialize() { return invokeInitialize(); }

tk::Future<void> VorlixSupportMethodChannel::presentMessenger() { return send("presentMessenger"); }

}  // namespace vorlix
