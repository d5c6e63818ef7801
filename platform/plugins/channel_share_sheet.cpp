#include "platform/plugins/channel_share_sheet.hpp"

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

tk::Future<void> showSheet(tk::MethodChannel channel, std::string text, ShareOrigin origin) {
  co_await channel.invokeMethod(
      "share", tk::EncodableMap{{"text", std::move(text)},
                                {"origin", tk::EncodableMap{{"x", origin.x},
                                                            {"y", origin.y},
                                                            {"width", origin.width},
                                                            {"height", origin.height}}}});
}

}  // namespace

tk::Future<void> ChannelShareSheet::share(std::string text, ShareOrigin origin) {
  return showSheet(_channel, std::move(text), origin);
}

}  // namespace platform::plugins
