/*
 * Wraps the host's clipboard methods in coroutines that turn a failed call or an unexpected reply
 * shape into a neutral result. The members hand a copy of the channel to free coroutines that take
 * their parameters by value, so a pending call does not need the Clipboard object to stay alive.
 */
#include "toolkit/channels/clipboard.hpp"

#include "toolkit/channels/detail/quiet_invoke.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

namespace {

Future<void> setText(MethodChannel channel, std::string text) {
  co_await detail::invokeQuietly(std::move(channel), "Clipboard", "Clipboard.setData",
                                 EncodableMap{{"text", std::move(text)}});
}

Future<std::optional<std::string>> getText(MethodChannel channel) {
  auto result = co_await detail::invokeQuietly(std::move(channel), "Clipboard", "Clipboard.getData", "text/plain");
  if (!result) co_return std::nullopt;
  const auto* map = result->getIf<EncodableMap>();
  if (map == nullptr) co_return std::nullopt;
  const auto* text = map->find("text");
  if (text == nullptr) co_return std::nullopt;
  // An entry that is not a string, null included, gives nullopt and so reads as no text.
  co_return text->asString();
}

Future<bool> hasText(MethodChannel channel) {
  auto result = co_await detail::invokeQuietly(std::move(channel), "Clipboard", "Clipboard.hasStrings", "text/plain");
  if (!result) co_return false;
  const auto* map = result->getIf<EncodableMap>();
  if (map == nullptr) co_return false;
  const auto* value = map->find("value");
  // Testing is<bool> first keeps get from throwing; an integer 1 does not count as true.
  co_return value != nullptr && value->is<bool>() && value->get<bool>();
}

}  // namespace

Clipboard::Clipboard(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::string(SystemChannels::platform), std::move(messenger)) {}

Future<void> Clipboard::setData(std::string text) const { return setText(_channel, std::move(text)); }
Future<std::optional<std::string>> Clipboard::getData() const { return getText(_channel); }
Future<bool> Clipboard::hasStrings() const { return hasText(_channel); }

}  // namespace tk
