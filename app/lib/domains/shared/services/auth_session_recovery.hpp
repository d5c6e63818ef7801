#pragma once

#include <exception>
#include <memory>

#include "platform/supabase/auth_client.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Launch-time repair of a stored session whose refresh token the backend no
// longer knows (the account was signed out elsewhere, or the token was
// revoked): such a session can never refresh, so it is dropped here and the
// launch goes on as signed out. Any other refresh failure (no network) keeps
// the session, which the client refreshes later.
class AuthSessionRecovery {
 public:
  AuthSessionRecovery() = delete;

  // Nothing without a session. An error of the local sign-out reaches the caller.
  static tk::Future<void> clearInvalidLocalSessionIfNeeded(std::shared_ptr<platform::supabase::AuthClient> auth);

  static bool isRefreshTokenNotFoundError(const std::exception& error);
};

}  // namespace quorvel
