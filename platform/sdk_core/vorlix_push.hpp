#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/sdk_core/vorlix_core_types.hpp"
#include "platform/sdk_core/vorlix_push_handler.hpp"
#include "platform/sdk_core/vorlix_push_payload.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

// The core's push routing: the SDK's pushes go to the handler a product
// registered (one per product; the notifications product takes the pushes).
// Main loop.
class VorlixPush {
 public:
  VorlixPush() = delete;

  // Replaces the product's handler.
  static void registerHandler(VorlixProduct product, std::shared_ptr<VorlixPushHandler> handler);
  static void unregister(VorlixProduct product);
  [[nodiscard]] static std::shared_ptr<VorlixPushHandler> handler(VorlixProduct product);

  // A foreground push: true when a handler took it. Without a handler, false.
  static bool handleForeground(const VorlixPushPayload& payload);
  // A tap; nothing happens without a handler.
  static tk::Future<void> tapped(VorlixPushPayload payload);
  // A data push: whether a handler took it.
  static tk::Future<bool> received(VorlixPushPayload payload);
  // Hands the link to the application, which decides what it may open.
  static void openDeeplink(const std::string& url, std::optional<VorlixProduct> source);
};

}  // namespace vorlix::native
