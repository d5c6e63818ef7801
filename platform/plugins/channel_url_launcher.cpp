/*
 * Sends a link to the host under one of two method names and hands back its yes or no, both
 * through askLauncher.
 */
#include "platform/plugins/channel_url_launcher.hpp"

#include <stdexcept>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

tk::Future<bool> askLauncher(tk::MethodChannel channel, std::string method, std::string url) {
  auto answer = co_await channel.invokeMethod(method, tk::EncodableMap{{"url", std::move(url)}});
  // The pointer refers into answer, which must outlive it. A false from the host is a normal
  // result; a null pointer means another type.
  const auto* value = answer.getIf<bool>();
  if (value == nullptr) {
    throw std::runtime_error("url launcher answered " + answer.debugString() + " to " + method);
  }
  co_return *value;
}

}  // namespace

tk::Future<bool> ChannelUrlLauncher::canLaunch(std::string url) { return askLauncher(_channel, "canLaunch", std::move(url)); }

tk::Future<bool> ChannelUrlLauncher::launch(std::string url) { return askLauncher(_channel, "launch", std::move(url)); }

}  // namespace platform::plugins
