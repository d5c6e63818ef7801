/*
 * Serves the image picker channel by copying one chosen picture into a folder of its own under the
 * data directory. The handler starts the coroutine pick, which awaits the chooser, cleans the name
 * with DocumentPickerHost::safeFileName, checks the extension and then writes the bytes. The list
 * from imageExtensions serves both as the chooser's filter and as the check afterwards, so the two
 * cannot drift apart.
 */
#include "platform/host/image_picker_host.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>

#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace image_picker_host_detail {

// Looks at the name only, not at the bytes. The part after the last dot is lowered first because
// the known list is in lower case: "IMG.JPG" passes as "jpg", and a name without a dot fails.
bool isImageName(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto& known = ImagePickerHost::imageExtensions();
  return std::find(known.begin(), known.end(), extension) != known.end();
}

tk::Future<tk::EncodableValue> pick(ImagePickerHost::Chooser chooser, std::filesystem::path directory) {
  std::optional<ImagePickerHost::File> file;
  try {
    file = co_await chooser(ImagePickerHost::imageExtensions());
  } catch (const std::exception& error) {
    throw tk::PlatformException("PICKER_FAILED", error.what());
  }
  // Cancelling is a normal answer, a null value, not an error.
  if (!file) co_return tk::EncodableValue();
  const auto name = DocumentPickerHost::safeFileName(file->name);
  // Must stay ahead of the write, so that a refused file leaves nothing on disk.
  if (!isImageName(name)) throw tk::PlatformException("WRONG_TYPE", name + " is not a picture");
  const auto path = directory / tk::uuidV4() / name;
  const std::string_view bytes(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size());
  if (auto failure = tk::writeFileAtomically(path, bytes); !failure.empty()) {
    throw tk::PlatformException("WRITE_FAILED", failure);
  }
  co_return tk::EncodableMap{{"path", path.string()}};
}

}  // namespace image_picker_host_detail

ImagePickerHost::ImagePickerHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::filesystem::path dataDirectory,
                                 Chooser chooser)
    : _channel(kChannelName, std::move(messenger)) {
  _channel.setMethodCallHandler([directory = std::move(dataDirectory) / kDirectoryName,
                                 chooser = std::move(chooser)](tk::MethodCall call) -> tk::Future<tk::EncodableValue> {
    // The arguments of the call are not read, so the source makes no difference.
    if (call.method != "pickImage") throw tk::MissingPluginException();
    return image_picker_host_detail::pick(chooser, directory);
  });
}

ImagePickerHost::~ImagePickerHost() { _channel.setMethodCallHandler(nullptr); }

const std::vector<std::string>& ImagePickerHost::imageExtensions() {
  // Entries must be lower case and without a dot, or isImageName would never match them. The
  // static list lives until the program ends, so callers may keep the reference.
  static const std::vector<std::string> kExtensions{"jpg", "jpeg", "png", "heic", "webp", "gif"};
  return kExtensions;
}

}  // namespace platform::host
