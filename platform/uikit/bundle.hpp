#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/l10n/locale.hpp"

namespace ios {

// A folder of resources, as the system's bundles. A strings table is a JSON
// object of keys to texts, one per language at
// `<resourcePath>/<language>.lproj/<table>.json`; one for every language may
// lie at `<resourcePath>/<table>.json`. A value: reading never changes it.
class Bundle {
 public:
  // `resourcePath` defaults to the bundle's own folder (bundles are flat).
  explicit Bundle(std::filesystem::path bundlePath, std::optional<std::filesystem::path> resourcePath = std::nullopt);

  // The bundle at `path` when it is a folder that can be read.
  static std::optional<Bundle> atPath(const std::filesystem::path& path);
  // The folder of the program or shared library that holds `address`.
  static std::optional<Bundle> containing(const void* address);

  // The host app's bundle: the program's folder unless the host set another.
  // Thread-safe.
  static Bundle main();
  static void setMain(Bundle bundle);
  static void resetMainForTests();

  // The languages the app runs in, best first: the UI binding's device
  // locales when one is current, else the environment's.
  static std::vector<tk::Locale> preferredLanguages();

  [[nodiscard]] const std::filesystem::path& bundlePath() const noexcept { return _bundlePath; }
  [[nodiscard]] const std::filesystem::path& resourcePath() const noexcept { return _resourcePath; }

  // `key` in `table` in the first of these that has it as a text: each
  // preferred language ("fr-CH", then "fr"), "Base", "en", the table for
  // every language. Else `value`, or `key` when `value` is empty. A missing
  // or unreadable table counts as one without the key.
  [[nodiscard]] std::string localizedString(std::string_view key, std::string_view value,
                                            std::string_view table) const;
  [[nodiscard]] std::string localizedString(std::string_view key, std::string_view value, std::string_view table,
                                            const std::vector<tk::Locale>& languages) const;

  friend bool operator==(const Bundle&, const Bundle&) = default;

 private:
  std::filesystem::path _bundlePath;
  std::filesystem::path _resourcePath;
};

}  // namespace ios
