#pragma once

#include <optional>

#include "app/lib/domains/shared/models/user_profile.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// What the auth manager asks of the user manager: load the signed-in
// account's profile, and mark the sheets demo as done after a sign-in. The
// user manager implements it.
class UserProfileAccess {
 public:
  virtual ~UserProfileAccess() = default;

  // Reads the current auth user's profile row and holds it; none when there is no row.
  virtual tk::Future<std::optional<UserProfile>> fetchUserProfile() = 0;
  // updateUser(sheetsDemoCompleted: true); none when the write failed.
  virtual tk::Future<std::optional<UserProfile>> markSheetsDemoCompleted() = 0;
};

}  // namespace quorvel
