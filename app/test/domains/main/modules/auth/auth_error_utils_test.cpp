/*
 * Checks the helpers that turn a thrown auth error into a code, a translation key and a failure,
 * plus the nonce generator and the form field's error state. A code is read from the error object
 * or, failing that, from its text; it then selects a key, and the failure carries that code or the
 * caller's fallback. Two separate mappings are covered: the auth.errors.* keys, and the
 * SupabaseAuthErrorCode enum with its auth_error_* keys. The tests share no state, so their order
 * does not matter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "app/lib/domains/main/modules/auth/domain/utils/auth_error_utils.hpp"
#include "app/lib/domains/main/modules/auth/domain/utils/auth_nonce.hpp"
#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "app/lib/domains/main/modules/auth/utils/supabase_auth_error.hpp"
#include "app/lib/domains/shared/models/field.hpp"
#include "platform/signin/sign_in_exception.hpp"
#include "platform/supabase/auth_exception.hpp"
#include "toolkit/base/crypto.hpp"

namespace quorvel {
namespace {

using platform::supabase::AuthException;
using std::nullopt;
using Code = std::optional<std::string>;

TEST(ExtractErrorCode, ReadsTheFirstCodeFollowedByAClosingParenthesis) {
  // A code must follow "code: " with its space and run unbroken up to ")". A candidate that breaks
  // off does not end the search: in "a code: bad-one) and code: good_one)" the hyphen spoils the
  // first one, so the second is returned.
  const std::vector<std::pair<std::string, Code>> cases{
      {"AuthException(message: Password is too weak, statusCode: 422, code: weak_password)", "weak_password"},
      {"PlatformException(code: canceled)", "canceled"},
      {"first code: a_1) then code: b2)", "a_1"},
      {"code: no_paren", nullopt},
      {"code: weak password)", nullopt},
      {"code: email-exists)", nullopt},
      {"code:weak_password)", nullopt},
      {"code: )", nullopt},
      {"a code: bad-one) and code: good_one)", "good_one"},
      {"no code at all", nullopt},
      {"", nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(extractErrorCode(text), expected) << text;
}

TEST(ReadAuthErrorCode, PrefersTheErrorsOwnCode) {
  EXPECT_EQ(readAuthErrorCode(AuthException("Invalid login credentials", 400, "invalid_credentials")),
            "invalid_credentials");
  // An auth error without code writes "code: null)" in its text: that is no code.
  EXPECT_EQ(readAuthErrorCode(AuthException("network down", 0, "", AuthException::Kind::retryableFetch)), nullopt);
  // An empty code sends the reader to the text. That text holds the message's "code:
  // weak_password)" and then the "code: null)" described above, so taking the first match matters.
  EXPECT_EQ(readAuthErrorCode(AuthException("refused (code: weak_password)", 422, "")), "weak_password");
  EXPECT_EQ(readAuthErrorCode(platform::signin::SignInException::canceled()), "canceled");
  // Other exceptions have only their text to offer. With no code in it, as in "boom", the answer
  // is nullopt and the caller picks a fallback.
  EXPECT_EQ(readAuthErrorCode(std::runtime_error("Exception (code: user_banned)")), "user_banned");
  EXPECT_EQ(readAuthErrorCode(std::runtime_error("boom")), nullopt);
}

TEST(MapAuthErrorCodeToKey, TranslatesEachCodeAndFallsBackToTheDefault) {
  // Two codes share a key: email_conflict_identity_not_deletable reads as user_already_exists.
  // weak_password has no text of its own here, so it gets the default, just like an empty or
  // absent code.
  const std::vector<std::pair<Code, std::string>> cases{
      {"invalid_credentials", "auth.errors.invalid_credentials"},
      {"email_exists", "auth.errors.email_exists"},
      {"email_conflict_identity_not_deletable", "auth.errors.user_already_exists"},
      {"user_already_exists", "auth.errors.user_already_exists"},
      {"identity_already_exists", "auth.errors.identity_already_exists"},
      {"email_address_invalid", "auth.errors.email_address_invalid"},
      {"canceled", "auth.errors.canceled"},
      {"weak_password", "auth.errors.default"},
      {"", "auth.errors.default"},
      {nullopt, "auth.errors.default"},
  };
  // The brackets prove that the result went through the translator, for the default key too, and
  // is not the bare key.
  auto translate = [](std::string_view key) { return "<" + std::string(key) + ">"; };
  for (const auto& [code, key] : cases) {
    EXPECT_EQ(mapAuthErrorCodeToKey(code, translate), "<" + key + ">") << code.value_or("none");
  }
}

TEST(MappedAuthFailure, CarriesTheReadCodeOrTheFallback) {
  auto f = mappedAuthFailure(AuthException("x", 400, "invalid_credentials"), "login_failed", keyAsText);
  EXPECT_EQ(f.message(), "auth.errors.invalid_credentials");
  EXPECT_EQ(f.code(), "invalid_credentials");
  // Without a readable code the two halves fall back differently: the message becomes the default
  // text, the code becomes the name the caller passed.
  f = mappedAuthFailure(std::runtime_error("boom"), "link_identity_failed", keyAsText);
  EXPECT_EQ(f.message(), "auth.errors.default");
  EXPECT_EQ(f.code(), "link_identity_failed");
}

TEST(ExistingAccountCodes, AreTheFourConflictCodes) {
  for (const char* code : {"user_already_exists", "email_exists", "identity_already_exists",
                           "email_conflict_identity_not_deletable"}) {
    EXPECT_TRUE(isExistingAccountAuthCode(std::string(code))) << code;
  }
  // An absent code must not count as an existing account, or an unreadable error would turn a link
  // or a registration into a sign-in.
  for (const Code& code : {Code("invalid_credentials"), Code("email_address_invalid"), Code(""), Code()}) {
    EXPECT_FALSE(isExistingAccountAuthCode(code));
  }
}

TEST(SupabaseAuthErrorExtension, MapsCodesInOrderToTheirKeys) {
  // The enumerators and keys are spelled "adress" while the service's codes say "address"; the
  // comparison is exact, so both spellings matter. otp_expired and the empty code both land on
  // unexpectedFailure.
  const std::vector<std::tuple<std::string, SupabaseAuthErrorCode, std::string>> cases{
      {"email_address_invalid", SupabaseAuthErrorCode::emailAdressInvalid, "auth_error_email_adress_invalid"},
      {"email_address_not_authorized", SupabaseAuthErrorCode::emailAdressNotAuthorized,
       "auth_error_email_adress_not_authorized"},
      {"email_exists", SupabaseAuthErrorCode::emailExists, "auth_error_email_exists"},
      {"user_already_exists", SupabaseAuthErrorCode::userAlreadyExists, "auth_error_user_already_exists"},
      {"user_banned", SupabaseAuthErrorCode::userBanned, "auth_error_user_banned"},
      {"user_not_found", SupabaseAuthErrorCode::userNotFound, "auth_error_user_not_found"},
      {"same_password", SupabaseAuthErrorCode::samePassword, "auth_error_same_password"},
      {"weak_password", SupabaseAuthErrorCode::weakPassword, "auth_error_weak_password"},
      {"invalid_credentials", SupabaseAuthErrorCode::invalidCredentials, "auth_error_invalid_credentials"},
      {"unexpected_failure", SupabaseAuthErrorCode::unexpectedFailure, "auth_error_unexpected_failure"},
      {"otp_expired", SupabaseAuthErrorCode::unexpectedFailure, "auth_error_unexpected_failure"},
      {"", SupabaseAuthErrorCode::unexpectedFailure, "auth_error_unexpected_failure"},
  };
  for (const auto& [code, value, key] : cases) {
    AuthException error("m", 400, code);
    EXPECT_EQ(SupabaseAuthErrorExtension::errorCode(error), value) << code;
    EXPECT_EQ(SupabaseAuthErrorExtension::getMessage(error), key) << code;
  }
}

// otp_expired, which the enum mapping folds into unexpectedFailure, has its own text here, so this
// message is chosen from the code itself. Codes without a special text, and no code at all, give
// the general one.
TEST(ResetPasswordMessage, DependsOnTheCode) {
  EXPECT_EQ(SupabaseAuthService::resetPasswordMessage("otp_expired"),
            "Le code de réinitialisation est erroné ou a expiré.");
  EXPECT_EQ(SupabaseAuthService::resetPasswordMessage("same_password"),
            "Le nouveau mot de passe doit être différent de l'ancien");
  for (const Code& code : {Code("invalid_credentials"), Code()}) {
    EXPECT_EQ(SupabaseAuthService::resetPasswordMessage(code),
              "Impossible de réinitialiser le mot de passe, vérifie les informations et réessaye");
  }
}

TEST(AuthNonce, IsSixteenRandomBytesInBase64UrlWithItsLowercaseHexSha256) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto nonce = AuthNonce::generate();
    // 16 bytes are 128 bits, which at 6 bits a character take 22 characters; with padding there
    // would be 24.
    EXPECT_EQ(nonce.raw.size(), 22u);  // 16 bytes, no padding
    EXPECT_EQ(nonce.raw.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    auto bytes = tk::base64UrlDecode(nonce.raw);
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 16u);
    // The hash covers the 22-character text, not the 16 decoded bytes, because the text is what
    // gets sent on and can be hashed again by its receiver.
    EXPECT_EQ(nonce.hashed, tk::sha256Hex(nonce.raw));
    EXPECT_EQ(nonce.hashed.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(nonce.hashed.size(), 64u);
    seen.insert(nonce.raw);
  }
  // The set drops duplicates, so 50 entries mean that no two nonces were equal. With 128 random
  // bits a chance repeat is too unlikely to make this test flaky.
  EXPECT_EQ(seen.size(), 50u);
  // The hash is of the text's UTF-8 bytes.
  EXPECT_EQ(AuthNonce::fromRaw("abc").hashed, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Field, SetsAndClearsItsError) {
  Field field;
  EXPECT_FALSE(field.hasError());
  field.setError("email_empty_error");
  EXPECT_TRUE(field.hasError());
  EXPECT_EQ(field.errorText(), "email_empty_error");
  field.clearError();
  EXPECT_FALSE(field.hasError());
  // Clearing gives back nullopt, not an empty string, so the text and hasError() agree.
  EXPECT_EQ(field.errorText(), nullopt);
}

}  // namespace
}  // namespace quorvel
