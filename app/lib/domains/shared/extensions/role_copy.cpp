/*
 * Chooses the parent wording of a text from the account role found through the widget tree, and
 * falls back to the plain key otherwise.
 */
#include "app/lib/domains/shared/extensions/role_copy.hpp"

#include "app/lib/domains/shared/contracts/parent_flow_source.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

bool RoleCopy::isParentAccount(tk::BuildContext& context) {
  if (const auto* users = context.maybeRead<UserManager>()) {
    const auto& profile = users->userProfile();
    // A profile with another role does not settle the answer; the onboarding source below is still
    // asked.
    if (profile && profile->accountRole() == AccountRole::parent) return true;
  }
  const auto* onboarding = context.maybeRead<ParentFlowSource>();
  return onboarding != nullptr && onboarding->isParentFlow();
}

std::string RoleCopy::trRole(tk::BuildContext& context, std::string_view key) {
  if (isParentAccount(context)) {
    const std::string parentKey = std::string(key) + "_parent";
    const auto* localizations = tk::LocalizationsScope::maybeOf(context);
    // Checked first, so a key without a parent variant still shows its plain text.
    if (localizations != nullptr && localizations->exists(parentKey)) return localizations->tr(parentKey);
  }
  return tk::tr(context, key);
}

}  // namespace quorvel
