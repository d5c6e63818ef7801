#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/main/modules/auth/domain/services/auth_service.hpp"
#include "app/lib/domains/shared/contracts/translator.hpp"
#include "platform/signin/apple_sign_in.hpp"
#include "platform/signin/google_sign_in.hpp"
#include "platform/signin/google_sign_in_settings.hpp"
#include "platform/supabase/supabase_client.hpp"

namespace quorvel {

// AuthService over the backend client's auth, with Sign in with Apple and
// Google Sign-In for the identity tokens. Failures of sign-in, link and
// registration steps carry a translated message (`auth.errors.*`) and the
// backend's code, or the step's own code when the error had none.
class SupabaseAuthService final : public AuthService, public std::enable_shared_from_this<SupabaseAuthService> {
 public:
  struct Dependencies {
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<platform::signin::AppleSignIn> apple;
    std::shared_ptr<platform::signin::GoogleSignIn> google;
    platform::signin::GoogleSignInSettings googleSettings;
    Translator translate = keyAsText;
  };

  static std::shared_ptr<SupabaseAuthService> create(Dependencies dependencies);
  explicit SupabaseAuthService(Dependencies dependencies) : _deps(std::move(dependencies)) {}

  tk::Future<FailureOr<std::optional<AuthUser>>> fetchUser() override;
  tk::Future<FailureOr<AuthUser>> signUpAnonymously() override;
  tk::Future<FailureOr<AuthUser>> login(AuthMethod method, AuthParams params) override;
  tk::Future<FailureOr<AuthUser>> linkIdentity(AuthMethod method, AuthParams params) override;
  tk::Future<FailureOr<AuthUser>> registerWithEmailAndPassword(std::string email, std::string password) override;
  tk::Future<FailureOr<void>> recoverPassword(std::string email) override;
  tk::Future<FailureOr<void>> resetPassword(std::string email, std::string newPassword, std::string code) override;
  tk::Future<FailureOr<void>> askEmailReset(std::string newEmail) override;
  tk::Future<FailureOr<void>> resetEmail(std::string newEmail, std::string token) override;
  tk::Future<FailureOr<AuthUser>> updateUserMetadata(Json data) override;
  tk::Future<void> refreshSession() override;
  tk::Future<FailureOr<void>> logout() override;
  tk::Future<FailureOr<void>> deleteAccount() override;

  // The message of a failed password reset, by the error's code.
  static std::string resetPasswordMessage(const std::optional<std::string>& code);

 private:
  struct GoogleTokens {
    std::optional<std::string> accessToken;
    std::string idToken;
  };
  struct AppleTokens {
    std::string identityToken;
    std::string rawNonce;
  };

  platform::supabase::AuthClient& _auth() const { return _deps.client->auth(); }

  tk::Future<FailureOr<GoogleTokens>> _obtainGoogleOAuthTokens();
  tk::Future<FailureOr<AppleTokens>> _obtainAppleOAuthTokens();
  tk::Future<FailureOr<AuthUser>> _loginWithEmailAndPassword(AuthParams params);
  tk::Future<FailureOr<AuthUser>> _loginWithGoogle();
  tk::Future<FailureOr<AuthUser>> _loginWithApple();
  tk::Future<FailureOr<AuthUser>> _linkWithEmailAndPassword(AuthParams params);
  tk::Future<FailureOr<AuthUser>> _linkWithGoogle();
  tk::Future<FailureOr<AuthUser>> _linkWithApple();
  // Links an identity token, falling back to signing in with it when the
  // identity already has an account.
  tk::Future<FailureOr<AuthUser>> _linkWithIdToken(platform::supabase::IdTokenCredentials credentials,
                                                   std::string missingUserMessage);
  tk::Future<FailureOr<AuthUser>> _signInWithIdToken(platform::supabase::IdTokenCredentials credentials,
                                                     std::string missingUserMessage);

  Dependencies _deps;
};

}  // namespace quorvel
