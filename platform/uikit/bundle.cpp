/*
 * Locates resource folders and looks up translated texts in them. main() gives the process-wide
 * bundle, which starts as the running program's folder unless a test or the program sets another;
 * atPath() and containing() make bundles from a folder or from a code address. localizedString()
 * tries the tables of the language folders in order of preference, then the one at the resource
 * root, and ends with the caller's own text.
 */
#include "platform/uikit/bundle.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <utility>

#include "toolkit/base/json.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace ios {

namespace bundle_detail {

// On Linux /proc/self/exe links to the running program. If the link can't be read, the working
// directory takes its place.
std::filesystem::path programDirectory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path(error) : self.parent_path();
}

struct MainSlot {
  std::mutex mutex;
  std::optional<Bundle> bundle;
};

MainSlot& mainSlot() {
  // Built on first use, which the language makes thread-safe; the mutex inside guards the bundle
  // from then on.
  static MainSlot slot;
  return slot;
}

// The text under `key` in the table file, if the file is a JSON object
// holding a text there.
std::optional<std::string> lookUp(const std::filesystem::path& file, std::string_view key) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  // With exceptions off, broken JSON gives a discarded value, which is not an object, so a damaged
  // table counts as a missing one. The file is read again at each lookup.
  const auto table = nlohmann::json::parse(in, nullptr, false);
  if (!table.is_object()) return std::nullopt;
  const auto found = table.find(key);
  if (found == table.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Table names come from code, but they still name one file of the folder.
bool isPlainName(std::string_view name) {
  // A slash would let the name reach into other folders, and a NUL would cut the path short in the
  // system call.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace bundle_detail

namespace bd = bundle_detail;

Bundle::Bundle(std::filesystem::path bundlePath, std::optional<std::filesystem::path> resourcePath)
    : _bundlePath(std::move(bundlePath)), _resourcePath(resourcePath ? std::move(*resourcePath) : _bundlePath) {}

std::optional<Bundle> Bundle::atPath(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) return std::nullopt;
  // Opening the folder shows whether it can be listed, which is_directory() does not tell.
  std::filesystem::directory_iterator readable(path, error);
  if (error) return std::nullopt;
  return Bundle(path);
}

std::optional<Bundle> Bundle::containing(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return std::nullopt;
  std::error_code error;
  // Resolves symbolic links, so resources are sought beside the real file and not beside a link to
  // it.
  auto file = std::filesystem::canonical(info.dli_fname, error);
  if (error) return std::nullopt;
  return atPath(file.parent_path());
}

Bundle Bundle::main() {
  auto& slot = bd::mainSlot();
  std::lock_guard lock(slot.mutex);
  if (!slot.bundle) slot.bundle.emplace(bd::programDirectory());
  // Returns a copy made under the lock, so a later setMain() does not change a bundle already
  // handed out.
  return *slot.bundle;
}

void Bundle::setMain(Bundle bundle) {
  auto& slot = bd::mainSlot();
  std::lock_guard lock(slot.mutex);
  slot.bundle = std::move(bundle);
}

void Bundle::resetMainForTests() {
  auto& slot = bd::mainSlot();
  std::lock_guard lock(slot.mutex);
  slot.bundle.reset();
}

std::vector<tk::Locale> Bundle::preferredLanguages() {
  // The binding's locales win when it exists and has some; otherwise the environment decides.
  if (const auto* binding = tk::WidgetsBinding::instanceOrNull(); binding && !binding->deviceLocales().empty()) {
    return binding->deviceLocales();
  }
  return tk::Locale::fromEnvironment();
}

std::string Bundle::localizedString(std::string_view key, std::string_view value, std::string_view table) const {
  return localizedString(key, value, table, preferredLanguages());
}

std::string Bundle::localizedString(std::string_view key, std::string_view value, std::string_view table,
                                    const std::vector<tk::Locale>& languages) const {
  const auto fallback = [&] { return std::string(value.empty() ? key : value); };
  if (!bd::isPlainName(table)) return fallback();
  const std::string file = std::string(table) + ".json";
  // Locales are checked codes, so their tags are safe folder names.
  std::vector<std::string> folders;
  // Keeps the first place of a repeated folder. For pt-BR and then en the order is pt-BR, pt, en,
  // Base; the closing "en" is already there.
  const auto add = [&folders](std::string folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  };
  for (const auto& locale : languages) {
    add(locale.toLanguageTag());
    add(locale.languageCode());
  }
  add("Base");
  add("en");
  for (const auto& folder : folders) {
    // The first table with a text wins, even if that text is empty; a key missing from one
    // language falls through to the next.
    if (auto text = bd::lookUp(_resourcePath / (folder + ".lproj") / file, key)) return std::move(*text);
  }
  if (auto text = bd::lookUp(_resourcePath / file, key)) return std::move(*text);
  return fallback();
}

}  // namespace ios
