/*
 * Serves "saveFile" in two stages. The handler first turns the call's arguments into a checked
 * file name and bytes, throwing at once when they don't fit. Only then does a coroutine hand them
 * to the downloader, wait for its result and turn that into the channel's answer. The handler
 * captures just the downloader, so no call reaches back into the host object.
 */
#include "platform/host/save_dialog_host.hpp"

#include <algorithm>
#include <cctype>
#include <exception>

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace save_dialog_host_detail {

// The order matters: folders are cut first, then control characters, and emptiness is tested last.
// So "a/b\c.txt" gives "c.txt", while "docs/" or a name of control characters alone ends as
// "download".
std::string plainName(std::string name) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

SaveDialogHost::Download downloadOf(const tk::EncodableValue& arguments) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* bytesValue = map == nullptr ? nullptr : map->find("bytes");
  const auto* bytes = bytesValue == nullptr ? nullptr : bytesValue->getIf<std::vector<std::uint8_t>>();
  // One test covers arguments that are no map, a missing key and a value of another type; past it
  // `map` is known to be non-null. An empty byte list is accepted.
  if (bytes == nullptr) throw tk::PlatformException("WRONG_ARGS", "saveFile needs the file's bytes");
  const auto* nameValue = map->find("fileName");
  const auto name = nameValue == nullptr ? std::nullopt : nameValue->asString();
  std::string fileName = plainName(name.value_or(""));
  const auto* extensionsValue = map->find("allowedExtensions");
  const auto* extensions = extensionsValue == nullptr ? nullptr : extensionsValue->getIf<tk::EncodableList>();
  if (extensions != nullptr && !extensions->empty()) {
    const std::string lowered = lower(fileName);
    const bool allowed = std::any_of(extensions->begin(), extensions->end(), [&lowered](const tk::EncodableValue& e) {
      const auto extension = e.asString();
      // The dot is part of the match: "PNG" accepts "photo.png" but not "mypng". Entries that are
      // empty or not text match nothing, so a list of only those refuses every name.
      return extension && !extension->empty() && lowered.ends_with("." + lower(*extension));
    });
    if (!allowed) throw tk::PlatformException("BAD_NAME", "the file name has none of the allowed extensions");
  }
  return {std::move(fileName), *bytes};
}

// Both parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle once it suspends.
tk::Future<tk::EncodableValue> save(SaveDialogHost::Downloader downloader, SaveDialogHost::Download download) {
  std::optional<std::string> location;
  try {
    location = co_await downloader(std::move(download));
  } catch (const std::exception& error) {
    throw tk::PlatformException("SAVE_FAILED", error.what());
  }
  co_return location ? tk::EncodableValue(*location) : tk::EncodableValue();
}

}  // namespace save_dialog_host_detail

SaveDialogHost::SaveDialogHost(std::shared_ptr<tk::BinaryMessenger> messenger, Downloader downloader)
    : _channel(kChannelName, std::move(messenger)) {
  _channel.setMethodCallHandler(
      [downloader = std::move(downloader)](tk::MethodCall call) -> tk::Future<tk::EncodableValue> {
        if (call.method != "saveFile") throw tk::MissingPluginException();
        // The arguments are checked before the coroutine is entered, so "WRONG_ARGS" and
        // "BAD_NAME" keep their own codes instead of becoming "SAVE_FAILED".
        return save_dialog_host_detail::save(downloader, save_dialog_host_detail::downloadOf(call.arguments));
      });
}

SaveDialogHost::~SaveDialogHost() { _channel.setMethodCallHandler(nullptr); }

}  // namespace platform::host
