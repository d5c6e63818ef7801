#include "platform/plugins/channel_home_widget.hpp"

namespace platform::plugins {

namespace {

// By value: the client may go while the host has not answered yet.
tk::Future<void> invokeHomeWidget(tk::MethodChannel channel, std::string method, tk::EncodableValue arguments) {
  co_await channel.invokeMethod(std::move(method), std::move(arguments));
}

}  // namespace

tk::Future<void> ChannelHomeWidget::update(std::string snapshotJson) {
  return invokeHomeWidget(_channel, "update", std::move(snapshotJson));
}

tk::Future<void> ChannelHomeWidget::clear() { return invokeHomeWidget(_channel, "clear", {}); }

}  // namespace platform::plugins
