#include "packages/vorlix_core/channel_vorlix_core.hpp"

#include <exception>

#include "toolkit/base/logger.hpp"

namespace vorlix {

namespace {

// Touches nothing of the caller's object after the first suspension: the
// invoke function is copied in.
tk::Future<void> guardedInvoke(ChannelVorlixCore::InvokeMethod invoke, std::string method,
                               nlohmann::ordered_json arguments) {
  std::string failure;
  try {
    if (!invoke) throw std::runtime_error("channel not connected");
    co_await invoke(method, std::move(arguments));
    co_return;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown error";
  }
  tk::Log::debug("[VorlixCore] {} failed: {}", method, failure);
}

}  // namespace

ChannelVorlixCore::ChannelVorlixCore(InvokeMethod invokeMethod) : _invokeMethod(std::move(invokeMethod)) {}

namespace {
tk::Future<nlohmann::ordered_json> invokeOver(tk::MethodChannel channel, std::string method,
                                              nlohmann::ordered_json arguments) {
  const auto answer = co_await channel.invokeMethod(std::move(method), tk::EncodableValue::fromJson(arguments));
  auto json = answer.toJson();
  if (!json) throw std::runtime_error("undecodable answer: " + json.error());
  co_return std::move(*json);
}
}  // namespace

ChannelVorlixCore::ChannelVorlixCore(tk::MethodChannel channel)
    : _invokeMethod([channel = std::move(channel)](std::string method, nlohmann::ordered_json arguments) {
        return invokeOver(channel, std::move(method), std::move(arguments));
      }) {}

tk::Future<void> ChannelVorlixCore::track(std::string name, std::optional<nlohmann::ordered_json> props) {
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  arguments["name"] = std::move(name);
  if (props) arguments["props"] = std::move(*props);
  return guardedInvoke(_invokeMethod, "track", std::move(arguments));
}

}  // namespace vorlix
