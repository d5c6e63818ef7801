#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/lib/domains/main/modules/auth/domain/entities/auth_method.hpp"
#include "app/lib/domains/main/modules/auth/domain/entities/auth_user.hpp"
#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/network/failures/auth_failure.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Values of a sign-in or link: "email" and "password" for the e-mail method.
using AuthParams = std::map<std::string, std::string>;

// The only code that talks to the backend's auth. Every operation gives a
// failure or a value and never throws, except refreshSession.
class AuthService {
 public:
  virtual ~AuthService() = default;

  // The user of the current session; none when nobody is signed in.
  virtual tk::Future<FailureOr<std::optional<AuthUser>>> fetchUser() = 0;
  virtual tk::Future<FailureOr<AuthUser>> signUpAnonymously() = 0;
  // Replaces the session with an existing account.
  virtual tk::Future<FailureOr<AuthUser>> login(AuthMethod method, AuthParams params) = 0;
  // Adds the identity to the account signed in now; when the identity already
  // belongs to another account, signs in to that account instead.
  virtual tk::Future<FailureOr<AuthUser>> linkIdentity(AuthMethod method, AuthParams params) = 0;
  virtual tk::Future<FailureOr<AuthUser>> registerWithEmailAndPassword(std::string email, std::string password) = 0;
  // Sends the recovery e-mail carrying a one-time code.
  virtual tk::Future<FailureOr<void>> recoverPassword(std::string email) = 0;
  virtual tk::Future<FailureOr<void>> resetPassword(std::string email, std::string newPassword, std::string code) = 0;
  // Plain failures (no code), with the error's text.
  virtual tk::Future<FailureOr<void>> askEmailReset(std::string newEmail) = 0;
  virtual tk::Future<FailureOr<void>> resetEmail(std::string newEmail, std::string token) = 0;
  virtual tk::Future<FailureOr<AuthUser>> updateUserMetadata(Json data) = 0;
  // Errors escape.
  virtual tk::Future<void> refreshSession() = 0;
  // Ends this device's session.
  virtual tk::Future<FailureOr<void>> logout() = 0;
  // Deletes the signed-in account (procedure "delete_self"); the local session stays.
  virtual tk::Future<FailureOr<void>> deleteAccount() = 0;
};

}  // namespace quorvel
