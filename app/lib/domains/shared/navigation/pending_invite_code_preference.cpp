/*
 * Stores an invitation code in its normalized form under one preference key. A missing store and a
 * refused write both end as a failed future.
 */
#include "app/lib/domains/shared/navigation/pending_invite_code_preference.hpp"

#include <algorithm>
#include <stdexcept>

#include "app/lib/domains/shared/utils/shared_preferences_util.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"

namespace quorvel {

PendingInviteCodePreference::PendingInviteCodePreference(std::shared_ptr<tk::PreferencesStore> preferences)
    : _preferences(std::move(preferences)) {}

std::string PendingInviteCodePreference::normalize(std::string_view code) {
  auto out = StringUtil::trim(code);
  // Only ASCII a to z are shifted, whatever the locale, so "ab-1é" becomes "AB-1é".
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  });
  return out;
}

tk::Future<void> PendingInviteCodePreference::savePendingCode(std::string code) {
  // The app's store is looked up at each save, not at construction.
  auto preferences = _preferences ? _preferences : SharedPreferencesUtil::instance();
  if (!preferences || !preferences->setString(kKey, normalize(code))) {
    return tk::Future<void>::error(std::make_exception_ptr(std::runtime_error("the preference was not written")));
  }
  return tk::Future<void>::value();
}

}  // namespace quorvel
