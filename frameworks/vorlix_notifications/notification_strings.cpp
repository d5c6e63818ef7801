/*
 * Finds interface texts in the host app's table first and in the framework's bundle second.
 * localizedString supplies lookUp with this process's bundles and languages; the framework's
 * bundle is searched for on first use and then kept.
 */
#include "frameworks/vorlix_notifications/notification_strings.hpp"

#include <filesystem>
#include <optional>

namespace vorlix::native {

namespace notification_strings_detail {
// Its address lies in this library's image.
constexpr char kMarker = 0;
}  // namespace notification_strings_detail

std::string NotificationStrings::localizedString(std::string_view key, std::string_view defaultValue) {
  return lookUp(key, defaultValue, ios::Bundle::main(), resourceBundle(), ios::Bundle::preferredLanguages());
}

std::string NotificationStrings::lookUp(std::string_view key, std::string_view defaultValue, const ios::Bundle& host,
                                        const ios::Bundle& framework, const std::vector<tk::Locale>& languages) {
  auto hosts = host.localizedString(key, "", kTable, languages);
  // A host that answers "notifications.cta_open" for that very key has no text for it, so the
  // framework is asked.
  if (!hosts.empty() && hosts != key) return hosts;
  return framework.localizedString(key, defaultValue, kTable, languages);
}

ios::Bundle NotificationStrings::locateResourceBundle(const ios::Bundle& code, const ios::Bundle& host) {
  for (const auto& folder : {code.resourcePath(), host.resourcePath(), host.bundlePath()}) {
    if (!ios::Bundle::atPath(folder)) continue;
    if (auto bundle = ios::Bundle::atPath(folder / kBundleName)) return *bundle;
  }
  return code;
}

const ios::Bundle& NotificationStrings::resourceBundle() {
  // A local static is initialised once even when first calls coincide; bundles that appear later
  // go unnoticed.
  static const ios::Bundle bundle = [] {
    // The main bundle stands in when no bundle contains the marker.
    const auto code = ios::Bundle::containing(&notification_strings_detail::kMarker);
    const auto host = ios::Bundle::main();
    return locateResourceBundle(code.value_or(host), host);
  }();
  return bundle;
}

}  // namespace vorlix::native
