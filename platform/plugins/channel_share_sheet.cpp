/*
 * Turns both kinds of share into one "share" call on the method channel. The two methods differ
 * just in the map they build, text or bytes with a file name, and showSheet sends it along with
 * the origin.
 */
#include "platform/plugins/channel_share_sheet.hpp"

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace channel_share_sheet_detail {

tk::EncodableMap originMap(ShareOrigin origin) {
  return tk::EncodableMap{{"x", origin.x}, {"y", origin.y}, {"width", origin.width}, {"height", origin.height}};
}

// The channel comes in by value, so the suspended coroutine keeps its own copy and does not refer
// back to the ChannelShareSheet.
tk::Future<void> showSheet(tk::MethodChannel channel, tk::EncodableMap arguments) {
  // The answer is dropped, so its shape is not checked.
  co_await channel.invokeMethod("share", std::move(arguments));
}

}  // namespace channel_share_sheet_detail

tk::Future<void> ChannelShareSheet::share(std::string text, ShareOrigin origin) {
  return channel_share_sheet_detail::showSheet(
      _channel, tk::EncodableMap{{"text", std::move(text)}, {"origin", channel_share_sheet_detail::originMap(origin)}});
}

tk::Future<void> ChannelShareSheet::shareFile(std::vector<std::uint8_t> bytes, std::string fileName,
                                              ShareOrigin origin) {
  return channel_share_sheet_detail::showSheet(_channel,
                                               tk::EncodableMap{{"bytes", std::move(bytes)},
                                                                {"fileName", std::move(fileName)},
                                                                {"origin", channel_share_sheet_detail::originMap(origin)}});
}

}  // namespace platform::plugins
