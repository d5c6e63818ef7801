#pragma once

#include <memory>
#include <string>

#include "app/lib/domains/shared/contracts/pending_invite_code_store.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

// The pending invitation under the preference "familyPendingInviteCode",
// where the family screens read it.
class PendingInviteCodePreference final : public PendingInviteCodeStore {
 public:
  static constexpr const char* kKey = "familyPendingInviteCode";

  // Null: the app's preferences.
  explicit PendingInviteCodePreference(std::shared_ptr<tk::PreferencesStore> preferences = nullptr);

  tk::Future<void> savePendingCode(std::string code) override;

  // The code trimmed and upper-cased, as the family screens compare codes.
  static std::string normalize(std::string_view code);

 private:
  std::shared_ptr<tk::PreferencesStore> _preferences;
};

}  // namespace quorvel
