/*
 * Asks the host for a picture and turns its answer into a path, or into an empty optional when the
 * answer is null.
 */
#include "platform/plugins/channel_image_picker.hpp"

#include <stdexcept>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace channel_image_picker_detail {

// The coroutine owns its copy of the channel, so it can wait for the answer after the picker is
// gone.
tk::Future<std::optional<std::string>> pick(tk::MethodChannel channel, ImageSource source) {
  auto answer = co_await channel.invokeMethod(
      "pickImage", tk::EncodableMap{{"source", source == ImageSource::camera ? "camera" : "gallery"}});
  if (answer.isNull()) co_return std::nullopt;
  const auto* map = answer.getIf<tk::EncodableMap>();
  // An answer that is no map and a map without "path" both leave a null pointer here, so the one
  // check below refuses them together with an empty path.
  const auto* pathValue = map == nullptr ? nullptr : map->find("path");
  auto path = pathValue == nullptr ? std::nullopt : pathValue->asString();
  if (!path || path->empty()) throw std::runtime_error("image picker answered " + answer.debugString() + ": no path");
  co_return path;
}

}  // namespace channel_image_picker_detail

tk::Future<std::optional<std::string>> ChannelImagePicker::pickImage(ImageSource source) {
  return channel_image_picker_detail::pick(_channel, source);
}

}  // namespace platform::plugins
