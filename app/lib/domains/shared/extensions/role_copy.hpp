#pragma once

#include <string>
#include <string_view>

namespace tk {
class BuildContext;
}

namespace quorvel {

// Texts that speak to parents differently: a key with a "_parent" variant
// shows that variant to parent accounts.
class RoleCopy {
 public:
  RoleCopy() = delete;

  // The signed-in profile has the parent role, or else the onboarding in
  // progress chose it. A manager missing from the tree counts as no.
  static bool isParentAccount(tk::BuildContext& context);
  // The translation of `key` + "_parent" for parent accounts when that key
  // exists, else of `key`.
  static std::string trRole(tk::BuildContext& context, std::string_view key);
};

}  // namespace quorvel
