/*
 * Keeps at most one handler per product in a single map and turns a push's user info into a
 * payload. Foreground pushes, taps and data pushes all look up the notifications handler at the
 * moment they arrive and hand the payload over. The map has no lock, so registration and routing
 * must stay on the same loop.
 */
#include "platform/sdk_core/vorlix_push.hpp"

#include <map>
#include <utility>

#include "platform/uikit/ui_application.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native {

namespace vorlix_push_detail {

// Built on first use, so it exists however early a product registers.
std::map<VorlixProduct, std::shared_ptr<VorlixPushHandler>>& handlers() {
  static std::map<VorlixProduct, std::shared_ptr<VorlixPushHandler>> registered;
  return registered;
}

std::optional<std::string> text(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace vorlix_push_detail

namespace vpd = vorlix_push_detail;

std::optional<VorlixPushPayload> VorlixPushPayload::from(std::string_view userInfoJson, std::string title,
                                                         std::string body) {
  // The last argument turns parse exceptions off: malformed text gives a discarded value, which is
  // not an object and so ends as none below.
  const auto info = nlohmann::json::parse(userInfoJson, nullptr, false);
  if (!info.is_object()) return std::nullopt;
  const auto sdk = info.find("vorlix");
  if (sdk == info.end() || !sdk->is_object()) return std::nullopt;
  return VorlixPushPayload{vpd::text(*sdk, "type"), vpd::text(*sdk, "deliveryId"), vpd::text(*sdk, "deeplink"),
                           std::move(title), std::move(body)};
}

void VorlixPush::registerHandler(VorlixProduct product, std::shared_ptr<VorlixPushHandler> handler) {
  // A null handler clears the entry, so a null from the lookup means that nothing is registered.
  if (!handler) {
    unregister(product);
    return;
  }
  vpd::handlers()[product] = std::move(handler);
}

void VorlixPush::unregister(VorlixProduct product) { vpd::handlers().erase(product); }

std::shared_ptr<VorlixPushHandler> VorlixPush::handler(VorlixProduct product) {
  const auto found = vpd::handlers().find(product);
  return found == vpd::handlers().end() ? nullptr : found->second;
}

bool VorlixPush::handleForeground(const VorlixPushPayload& payload) {
  const auto target = handler(VorlixProduct::notifications);
  return target && target->onForeground(payload);
}

tk::Future<void> VorlixPush::tapped(VorlixPushPayload payload) {
  // The pointer stays in the coroutine frame until onTap finishes, so an unregister during the
  // wait does not destroy the handler.
  if (const auto target = handler(VorlixProduct::notifications)) co_await target->onTap(std::move(payload));
}

tk::Future<bool> VorlixPush::received(VorlixPushPayload payload) {
  // Held for the whole call: an unregister meanwhile must not end it.
  const auto target = handler(VorlixProduct::notifications);
  if (!target) co_return false;
  co_return co_await target->onMessage(std::move(payload));
}

void VorlixPush::openDeeplink(const std::string& url, std::optional<VorlixProduct>) {
  ios::UIApplication::shared().open(url);
}

}  // namespace vorlix::native
