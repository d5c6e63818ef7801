#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/bundle.hpp"
#include "toolkit/l10n/locale.hpp"

namespace vorlix::native {

// The framework's interface texts: the host app's "VorlixNotifications" table
// first, so that an app can reword them, then the framework's own bundle.
class NotificationStrings {
 public:
  static constexpr std::string_view kTable = "VorlixNotifications";
  static constexpr std::string_view kBundleName = "VorlixNotifications.bundle";
  static constexpr std::string_view kOpenKey = "notifications.cta_open";

  // In the app's languages, with the bundles of this process.
  static std::string localizedString(std::string_view key, std::string_view defaultValue);

  // The host's text unless it is empty or the key itself, else the
  // framework's, else `defaultValue`.
  static std::string lookUp(std::string_view key, std::string_view defaultValue, const ios::Bundle& host,
                            const ios::Bundle& framework, const std::vector<tk::Locale>& languages);

  // The first of the code's folder, the host's resources and the host's
  // folder (those that exist) holding a readable "VorlixNotifications.bundle";
  // else the code's own folder.
  static ios::Bundle locateResourceBundle(const ios::Bundle& code, const ios::Bundle& host);
  // Located once per process, beside this library.
  static const ios::Bundle& resourceBundle();
};

}  // namespace vorlix::native
