#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "platform/sdk_core/vorlix_push_handler.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

// The notifications product's part of the core's push routing. A tap is
// reported as "clicked" for its delivery, waiting up to about 5 s for the
// core's client, then its link opens; a report that failed is kept on the
// device as the one pending click and sent again at the next flush. A data
// push "inapp.pending" fetches and shows the pending in-app messages. Main
// loop; the pauses run on the loop's clock.
class NotificationsPushHandler final : public VorlixPushHandler {
 public:
  static constexpr const char* kPendingClickKey = "vorlix.notifications.pendingPushClickDeliveryId";
  static constexpr const char* kInAppPendingType = "inapp.pending";
  static constexpr int kClientLookups = 20;
  static constexpr std::chrono::milliseconds kLookupPause{250};

  enum class ClickOutcome { reported, failed, timedOut };

  // What the handler needs of the rest of the framework: whether it is
  // ready, the pending messages, and the presenter's queue.
  struct Framework {
    std::function<bool()> isReady;
    std::function<tk::Future<std::vector<InAppMessage>>()> fetchPendingMessages;
    std::function<void(std::vector<InAppMessage>)> enqueueMessages;
  };

  explicit NotificationsPushHandler(Framework framework);

  tk::Future<void> onTap(VorlixPushPayload payload) override;
  // True for "inapp.pending" whether or not anything could be fetched.
  tk::Future<bool> onMessage(VorlixPushPayload payload) override;
  // Sends the pending click again (no link opens); kept when it fails again.
  static tk::Future<void> flushPendingPushClick();

  // Reports a click, looking for the core's client now and after each pause.
  static tk::Future<ClickOutcome> reportClick(std::string deliveryId);
  // Whether a link has a scheme and only the characters an address may hold.
  static bool isOpenableLink(std::string_view text);

 private:
  Framework _framework;
};

}  // namespace vorlix::native
