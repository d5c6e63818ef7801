/*
 * Handles taps on pushes and pushes that announce in-app messages. onTap reports the click through
 * reportClick, which waits for the core's client, and then opens the link. A click that could not
 * be reported is stored under one key in the standard defaults, where flushPendingPushClick picks
 * it up for another try. onMessage is separate from that path: it fetches the messages and hands
 * them to the queue.
 */
#include "frameworks/vorlix_notifications/notifications_push_handler.hpp"

#include <utility>

#include "frameworks/vorlix_notifications/notifications_api.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/sdk_core/vorlix_push.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "toolkit/async/delay.hpp"

namespace vorlix::native {

namespace notifications_push_handler_detail {

bool isSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// RFC 3986's unreserved, reserved and "%" characters.
bool isAddressChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view kOthers = "-._~:/?#[]@!$&'()*+,;=%";
  return kOthers.find(c) != std::string_view::npos;
}

}  // namespace notifications_push_handler_detail

namespace nphd = notifications_push_handler_detail;

NotificationsPushHandler::NotificationsPushHandler(Framework framework) : _framework(std::move(framework)) {}

bool NotificationsPushHandler::isOpenableLink(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!nphd::isSchemeChar(text[i], i == 0)) return false;
  }
  // A scheme with nothing after it, such as "mailto:", is refused.
  if (colon + 1 == text.size()) return false;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (!nphd::isAddressChar(text[i])) return false;
    // The length test comes first to keep the reads in range: in "a:%4" the percent sign is at 2,
    // and 2 + 2 reaches the size of 4, so it is refused before text[4] is read.
    if (text[i] == '%' && (i + 2 >= text.size() || !nphd::isHex(text[i + 1]) || !nphd::isHex(text[i + 2]))) {
      return false;
    }
  }
  return true;
}

tk::Future<NotificationsPushHandler::ClickOutcome> NotificationsPushHandler::reportClick(std::string deliveryId) {
  // Only the wait for a client repeats; a report that fails is not sent again here. After the last
  // pause it gives up without another look.
  for (int attempt = 0;; ++attempt) {
    if (VorlixCore::client()) {
      try {
        co_await NotificationsApi::track(deliveryId, TrackEvent::clicked, std::nullopt);
        co_return ClickOutcome::reported;
      } catch (...) {
        co_return ClickOutcome::failed;
      }
    }
    co_await tk::delay(kLookupPause);
    if (attempt + 1 == kClientLookups) co_return ClickOutcome::timedOut;
  }
}

tk::Future<void> NotificationsPushHandler::onTap(VorlixPushPayload payload) {
  if (payload.deliveryId) {
    const auto outcome = co_await reportClick(*payload.deliveryId);
    // One pending click only: a later failure replaces an earlier one.
    if (outcome != ClickOutcome::reported) {
      ios::StandardDefaults::standard().setString(kPendingClickKey, *payload.deliveryId);
    }
  }
  // The link waits for the report to end, whatever its outcome.
  if (payload.deeplink && isOpenableLink(*payload.deeplink)) {
    VorlixPush::openDeeplink(*payload.deeplink, VorlixProduct::notifications);
  }
}

tk::Future<void> NotificationsPushHandler::flushPendingPushClick() {
  auto& defaults = ios::StandardDefaults::standard();
  auto pending = defaults.string(kPendingClickKey);
  if (!pending || pending->empty()) co_return;
  // Removed before the wait, so that a second flush during it finds nothing and does not report
  // the same click again.
  defaults.removeObject(kPendingClickKey);
  const auto outcome = co_await reportClick(*pending);
  if (outcome != ClickOutcome::reported) defaults.setString(kPendingClickKey, *pending);
}

tk::Future<bool> NotificationsPushHandler::onMessage(VorlixPushPayload payload) {
  // False means the push is of another type; from here on the answer is true, even if nothing is
  // fetched.
  if (payload.type != kInAppPendingType) co_return false;
  if (!_framework.isReady || !_framework.isReady()) co_return true;
  try {
    // A supplied hook takes the place of the direct backend call.
    auto messages = co_await (_framework.fetchPendingMessages ? _framework.fetchPendingMessages()
                                                              : NotificationsApi::fetchPendingMessages());
    if (_framework.enqueueMessages) _framework.enqueueMessages(std::move(messages));
  } catch (...) {
    // Dropped: the push still counts as handled.
  }
  co_return true;
}

}  // namespace vorlix::native
