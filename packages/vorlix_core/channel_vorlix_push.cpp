/*
 * Passes push payloads over the channel and reduces whatever comes back to one yes or no: was this
 * push handled? The three entry points differ in method name and arguments and share the same
 * wrapping and the same reading of the answer.
 */
#include "packages/vorlix_core/channel_vorlix_push.hpp"

namespace vorlix {

namespace {

// Parameters are taken by value because the coroutine may outlive the caller's variables while it
// waits.
tk::Future<bool> handled(InvokeMethod invoke, std::string method, nlohmann::ordered_json arguments) {
  const auto answer = co_await invokeForAnswer(std::move(invoke), "VorlixPush", std::move(method), std::move(arguments));
  // The type check comes before get, which throws on a value of another type. No answer, null, 1
  // or "true" all count as not handled; only a JSON true counts.
  co_return answer && answer->is_boolean() && answer->get<bool>();
}

nlohmann::ordered_json withData(nlohmann::ordered_json data) {
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  arguments["data"] = std::move(data);
  return arguments;
}

}  // namespace

tk::Future<bool> ChannelVorlixPush::handleTap(nlohmann::ordered_json data) {
  return handled(_invokeMethod, "handlePushTap", withData(std::move(data)));
}

tk::Future<bool> ChannelVorlixPush::handleForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                                     std::optional<std::string> body) {
  // Title and body sit beside "data", not inside it, so they cannot overwrite keys of the payload.
  // Each is left out when not given.
  auto arguments = withData(std::move(data));
  if (title) arguments["title"] = std::move(*title);
  if (body) arguments["body"] = std::move(*body);
  return handled(_invokeMethod, "handlePushForeground", std::move(arguments));
}

tk::Future<bool> ChannelVorlixPush::handleMessage(nlohmann::ordered_json data) {
  return handled(_invokeMethod, "handlePushMessage", withData(std::move(data)));
}

}  // namespace vorlix
