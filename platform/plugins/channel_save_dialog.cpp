/*
 * Hands a file's bytes and a suggested name to the host's save dialog and returns the chosen
 * location, no location, or an error text.
 */
#include "platform/plugins/channel_save_dialog.hpp"

#include <exception>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace channel_save_dialog_detail {

tk::Future<tl::expected<std::optional<std::string>, std::string>> save(tk::MethodChannel channel,
                                                                      SaveDialogRequest request) {
  using Result = tl::expected<std::optional<std::string>, std::string>;
  tk::EncodableList extensions;
  // The request belongs to this coroutine, so its strings can be moved out one by one into the
  // list type the channel takes.
  for (auto& extension : request.allowedExtensions) extensions.emplace_back(std::move(extension));
  tk::EncodableValue answer;
  try {
    answer = co_await channel.invokeMethod(
        "saveFile", tk::EncodableMap{{"fileName", std::move(request.fileName)},
                                     {"fileType", std::move(request.fileType)},
                                     {"allowedExtensions", std::move(extensions)},
                                     {"bytes", std::move(request.bytes)}});
  } catch (const std::exception& error) {
    // The unexpect tag is needed because a bare string would also fit the success side and be
    // taken for a location.
    co_return Result(tl::unexpect, std::string(error.what()));
  }
  // A success without a location, which callers can tell apart from an error.
  if (answer.isNull()) co_return Result(std::nullopt);
  if (auto location = answer.asString()) co_return Result(*location);
  co_return Result(tl::unexpect, "saveFile answered " + answer.debugString() + " instead of a location");
}

}  // namespace channel_save_dialog_detail

tk::Future<tl::expected<std::optional<std::string>, std::string>> ChannelSaveDialog::saveFile(
    SaveDialogRequest request) {
  return channel_save_dialog_detail::save(_channel, std::move(request));
}

}  // namespace platform::plugins
