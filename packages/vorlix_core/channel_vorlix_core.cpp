/*
 * Builds the JSON arguments of each core call and hands them to one invoke function, which the
 * constructors either receive or make from a method channel. The calls split in two by how they
 * fail: track, logout and registerPushToken go through invokeGuarded, while identify and
 * updateUser go through invokeChecked so that the caller learns of a failure.
 */
#include "packages/vorlix_core/channel_vorlix_core.hpp"

#include <stdexcept>

#include "toolkit/base/logger.hpp"

namespace vorlix {

namespace {

constexpr const char* kTag = "VorlixCore";

// Turns an answer into plain completion. Awaiting it, rather than dropping it, is what carries a
// failed call on to the caller.
tk::Future<void> discardAnswer(tk::Future<nlohmann::ordered_json> call) { co_await call; }

}  // namespace

ChannelVorlixCore::ChannelVorlixCore(InvokeMethod invokeMethod) : _invokeMethod(std::move(invokeMethod)) {}

ChannelVorlixCore::ChannelVorlixCore(tk::MethodChannel channel) : _invokeMethod(invokeOverChannel(std::move(channel))) {}

tk::Future<void> ChannelVorlixCore::track(std::string name, std::optional<nlohmann::ordered_json> props) {
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  arguments["name"] = std::move(name);
  // Without props the key is absent, not null: track("open") sends {"name": "open"}.
  if (props) arguments["props"] = std::move(*props);
  return invokeGuarded(_invokeMethod, kTag, "track", std::move(arguments));
}

tk::Future<void> ChannelVorlixCore::identify(std::string externalId, VorlixUserAttributes attributes) {
  // The refusal arrives as a failed future, not as a throw, so callers handle it in the same place
  // as a failure from the other side. Nothing is sent.
  if (isBlank(externalId)) return tk::Future<void>::error(std::invalid_argument("must not be blank"));
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  arguments["externalId"] = std::move(externalId);
  arguments["attributes"] = attributes.toMap();
  return discardAnswer(invokeChecked(_invokeMethod, "identify", std::move(arguments)));
}

tk::Future<void> ChannelVorlixCore::logout() {
  // Logout has no arguments, so it passes a JSON null rather than an empty object.
  return invokeGuarded(_invokeMethod, kTag, "logout", nlohmann::ordered_json());
}

tk::Future<void> ChannelVorlixCore::registerPushToken(std::string token, bool pushOptIn) {
  // A blank token completes normally, unlike a blank id in identify, because this call must not
  // fail. The debug line records the refusal.
  if (isBlank(token)) {
    tk::Log::debug("[VorlixCore] registerPushToken refused a blank token");
    return tk::Future<void>::value();
  }
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  arguments["token"] = std::move(token);
  arguments["platform"] = "ios";
  arguments["pushOptIn"] = pushOptIn;
  return invokeGuarded(_invokeMethod, kTag, "registerPushToken", std::move(arguments));
}

tk::Future<void> ChannelVorlixCore::updateUser(VorlixUserAttributes attributes) {
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  arguments["attributes"] = attributes.toMap();
  return discardAnswer(invokeChecked(_invokeMethod, "updateUser", std::move(arguments)));
}

}  // namespace vorlix
