/*
 * Serves the document picker channel by copying one chosen file into a folder of its own under the
 * data directory. The channel handler reads the wanted extensions, then the coroutine pick awaits
 * the chooser, cleans the name, checks its extension and writes the bytes, in that order, so a
 * refused file never reaches the disk. Failures of the arguments, the chooser, the check or the
 * write leave as platform exceptions with different codes.
 */
#include "platform/host/document_picker_host.hpp"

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

namespace document_picker_host_detail {

std::string lowered(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char
  // parameter.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Absent or null extensions give an empty list, which means no restriction, while another type is
// an error. Entries are normalised for hasExtension: ".PDF" becomes "pdf", and one made of dots
// alone is dropped.
std::vector<std::string> extensionsOf(const tk::EncodableValue& arguments) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* list = map == nullptr ? nullptr : map->find("extensions");
  if (list == nullptr || list->isNull()) return {};
  const auto* items = list->getIf<tk::EncodableList>();
  if (items == nullptr) throw tk::PlatformException("WRONG_ARGS", "extensions must be a list of texts");
  std::vector<std::string> out;
  for (const auto& item : *items) {
    auto text = item.asString();
    if (!text) throw tk::PlatformException("WRONG_ARGS", "extensions must be a list of texts");
    while (!text->empty() && text->front() == '.') text->erase(0, 1);
    if (!text->empty()) out.push_back(lowered(*text));
  }
  return out;
}

bool hasExtension(const std::string& name, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return true;
  // Only the part after the last dot counts: "a.tar.gz" is tested as "gz". A name without a dot
  // fails as soon as the list has an entry.
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const auto extension = lowered(std::string_view(name).substr(dot + 1));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// The parameters are taken by value because the coroutine can still be waiting after the handler's
// call has returned.
tk::Future<tk::EncodableValue> pick(DocumentPickerHost::Chooser chooser, std::filesystem::path directory,
                                    std::vector<std::string> extensions) {
  std::optional<DocumentPickerHost::File> file;
  try {
    file = co_await chooser(extensions);
  } catch (const std::exception& error) {
    throw tk::PlatformException("PICKER_FAILED", error.what());
  }
  if (!file) co_return tk::EncodableValue();
  // Cleaned before it is used, so the check, the path and the answer all work with the same name.
  const auto name = DocumentPickerHost::safeFileName(file->name);
  if (!hasExtension(name, extensions)) {
    throw tk::PlatformException("WRONG_TYPE", name + " is not one of the kinds asked for");
  }
  // A fresh UUID folder for each pick keeps two files of the same name apart.
  const auto path = directory / tk::uuidV4() / name;
  const std::string_view bytes(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size());
  // An empty result means success; otherwise the text is the reason passed on to the app.
  if (auto failure = tk::writeFileAtomically(path, bytes); !failure.empty()) {
    throw tk::PlatformException("WRITE_FAILED", failure);
  }
  co_return tk::EncodableMap{{"name", name},
                             {"size", static_cast<std::int64_t>(file->bytes.size())},
                             {"path", path.string()}};
}

}  // namespace document_picker_host_detail

DocumentPickerHost::DocumentPickerHost(std::shared_ptr<tk::BinaryMessenger> messenger,
                                       std::filesystem::path dataDirectory, Chooser chooser)
    : _channel(kChannelName, std::move(messenger)) {
  // Captures its own directory and chooser rather than the host, so a pick under way does not
  // depend on the host object.
  _channel.setMethodCallHandler([directory = std::move(dataDirectory) / kDirectoryName,
                                 chooser = std::move(chooser)](tk::MethodCall call) -> tk::Future<tk::EncodableValue> {
    if (call.method != "pickSingle") throw tk::MissingPluginException();
    return document_picker_host_detail::pick(chooser, directory,
                                             document_picker_host_detail::extensionsOf(call.arguments));
  });
}

DocumentPickerHost::~DocumentPickerHost() { _channel.setMethodCallHandler(nullptr); }

// Both separators count on every platform: "C:\docs\a.txt" gives "a.txt", and "docs/" leaves
// nothing and becomes "document". Bytes from 0x80 up are kept, so UTF-8 names survive.
std::string DocumentPickerHost::safeFileName(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string out;
  for (const char c : name) {
    // Control characters have no place in a file name shown back to the person.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  }
  if (out.empty() || out == "." || out == "..") return "document";
  return out;
}

}  // namespace platform::host
