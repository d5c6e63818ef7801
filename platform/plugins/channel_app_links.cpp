/*
 * Checks and unpacks the host's app link messages. The launch link is asked for once per call over
 * the method channel, while later links pass through appLinkEvent on their way into the stream.
 */
#include "platform/plugins/channel_app_links.hpp"

#include <stdexcept>

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/event_channel.hpp"

namespace platform::plugins {

namespace {

// Neither message names the value: it may be a link with a password in it.
std::string appLinkEvent(const tk::EncodableValue& event) {
  auto text = event.asString();
  if (!text) throw std::invalid_argument("app links: an event that is not a link");
  return std::move(*text);
}

// The channel is taken by value so that the coroutine holds its own copy while it waits for the
// host.
tk::Future<std::optional<std::string>> askAppLinksInitialLink(tk::MethodChannel channel) {
  const auto answer = co_await channel.invokeMethod("getInitialLink");
  // Null is a regular answer: no link launched the app.
  if (answer.isNull()) co_return std::nullopt;
  auto text = answer.asString();
  if (!text) throw std::runtime_error("app links: getInitialLink answered something that is not a link");
  co_return std::move(*text);
}

}  // namespace

ChannelAppLinks::ChannelAppLinks(std::shared_ptr<tk::BinaryMessenger> messenger)
    : _channel(kChannelName, messenger), _links(tk::EventChannel(kLinksChannelName, messenger), appLinkEvent) {}

tk::Future<std::optional<std::string>> ChannelAppLinks::getInitialLink() { return askAppLinksInitialLink(_channel); }

}  // namespace platform::plugins
