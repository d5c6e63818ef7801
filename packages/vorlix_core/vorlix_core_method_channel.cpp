/*
 * Turns the platform calls into named method calls whose arguments are encodable maps. Inputs are
 * checked before a map is built, and optional values get a key only when they are given. Calls
 * with no result go through send; the push hand-offs go through sendForBool, which reduces the
 * answer to true or false. A refused input is thrown straight from the method, not delivered by
 * the future, so direct callers have to expect both.
 */
#include "packages/vorlix_core/vorlix_core_method_channel.hpp"

#include <cstdlib>

#include "packages/vorlix_core/argument_error.hpp"
#include "packages/vorlix_core/vorlix_text.hpp"

namespace vorlix {

namespace vorlix_core_method_channel_detail {

// Gives true only for an answer that is the boolean true: null, text and numbers find no bool and
// give false. A failed answer is not caught here and fails the returned future.
tk::Future<bool> asBool(tk::Future<tk::EncodableValue> answer) {
  const auto value = co_await answer;
  const auto* flag = value.getIf<bool>();
  co_return flag != nullptr && *flag;
}

// Gives the three push calls the same shape, with the payload nested under "data" so its keys
// cannot clash with "title" or "body".
tk::EncodableMap withData(const nlohmann::ordered_json& data) {
  return tk::EncodableMap{{"data", tk::EncodableValue::fromJson(data)}};
}

}  // namespace vorlix_core_method_channel_detail

VorlixCoreMethodChannel::VorlixCoreMethodChannel(std::shared_ptr<tk::BinaryMessenger> messenger,
                                                 std::optional<std::string> appId)
    : VorlixMethodChannelBase(kChannelName, std::move(messenger)), _appId(std::move(appId)) {}

tk::Future<bool> VorlixCoreMethodChannel::sendForBool(std::string method, tk::EncodableValue arguments) {
  return vorlix_core_method_channel_detail::asBool(invoke(std::move(method), std::move(arguments)));
}

tk::Future<void> VorlixCoreMethodChannel::configure() {
  std::string appId;
  // A key given to the constructor wins even when it is blank: the environment is not consulted
  // then, and the check below refuses the call.
  if (_appId) {
    appId = *_appId;
  } else if (const char* setting = std::getenv(kAppIdSetting)) {
    // getenv returns null for an unset variable, which leaves the key empty and so refused as
    // well. Reading it on each call lets a later configure pick up a changed setting.
    appId = setting;
  }
  if (isBlank(appId)) throw ArgumentError("appId", "ne doit pas être vide");
  return send("configure", tk::EncodableMap{{"appId", std::move(appId)}});
}

tk::Future<void> VorlixCoreMethodChannel::track(std::string name, std::optional<nlohmann::ordered_json> props) {
  tk::EncodableMap arguments{{"name", std::move(name)}};
  // What counts is whether the optional is set, not what it holds: props holding a JSON null still
  // add the key.
  if (props) arguments.insertOrAssign("props", tk::EncodableValue::fromJson(*props));
  return send("track", std::move(arguments));
}

// The blank check has to come before the id is moved into the map. VorlixCore::identify makes the
// same check, but this one also covers callers that use the platform directly.
tk::Future<void> VorlixCoreMethodChannel::identify(std::string externalId, VorlixUserAttributes attributes) {
  if (isBlank(externalId)) throw ArgumentError("externalId", "must not be blank", externalId);
  return send("identify", tk::EncodableMap{{"externalId", std::move(externalId)},
                                           {"attributes", tk::EncodableValue::fromJson(attributes.toMap())}});
}

tk::Future<void> VorlixCoreMethodChannel::updateUser(VorlixUserAttributes attributes) {
  return send("updateUser", tk::EncodableMap{{"attributes", tk::EncodableValue::fromJson(attributes.toMap())}});
}

tk::Future<void> VorlixCoreMethodChannel::logout() { return send("logout", {}); }

tk::Future<void> VorlixCoreMethodChannel::registerPushToken(std::string token, bool pushOptIn) {
  // The error names the argument without including the token, whereas the one for a blank
  // externalId carries the value.
  if (isBlank(token)) throw ArgumentError("token", "must not be blank");
  return send("registerPushToken",
              tk::EncodableMap{{"token", std::move(token)}, {"platform", "ios"}, {"pushOptIn", pushOptIn}});
}

tk::Future<bool> VorlixCoreMethodChannel::handlePushTap(nlohmann::ordered_json data) {
  return sendForBool("handlePushTap", vorlix_core_method_channel_detail::withData(data));
}

// Starts from the shared "data" map and adds to it: a title without a body sends "data" and
// "title" only.
tk::Future<bool> VorlixCoreMethodChannel::handlePushForeground(nlohmann::ordered_json data,
                                                               std::optional<std::string> title,
                                                               std::optional<std::string> body) {
  auto arguments = vorlix_core_method_channel_detail::withData(data);
  if (title) arguments.insertOrAssign("title", std::move(*title));
  if (body) arguments.insertOrAssign("body", std::move(*body));
  return sendForBool("handlePushForeground", std::move(arguments));
}

tk::Future<bool> VorlixCoreMethodChannel::handlePushMessage(nlohmann::ordered_json data) {
  return sendForBool("handlePushMessage", vorlix_core_method_channel_detail::withData(data));
}

}  // namespace vorlix
