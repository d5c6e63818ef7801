#pragma once

#include "platform/sdk_core/vorlix_push_payload.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

// What a product registers with the core's push routing. Main loop.
class VorlixPushHandler {
 public:
  virtual ~VorlixPushHandler() = default;

  // The user tapped one of the SDK's pushes.
  virtual tk::Future<void> onTap(VorlixPushPayload payload) = 0;
  // One arrived in the foreground; true: handled, the system shows nothing.
  // By default the system shows it.
  virtual bool onForeground(const VorlixPushPayload&) { return false; }
  // A data push without anything to show; true: handled.
  virtual tk::Future<bool> onMessage(VorlixPushPayload payload) = 0;
};

}  // namespace vorlix::native
