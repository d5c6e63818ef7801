/*
 * Turns a raised auth error into the failure shown to the user. The error's code is read from its
 * typed field or its text, looked up in a table of translation keys, translated, and stored beside
 * the message. A separate test tells callers when a code means "this account exists", so that they
 * can sign in instead of failing.
 */
#include "app/lib/domains/main/modules/auth/domain/utils/auth_error_utils.hpp"

#include <array>
#include <regex>
#include <utility>

#include "platform/signin/sign_in_exception.hpp"
#include "platform/supabase/auth_exception.hpp"

namespace quorvel {

std::optional<std::string> extractErrorCode(std::string_view text) {
  static const std::regex pattern(R"(code: (\w+)\))");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(text.begin(), text.end(), match, pattern)) return std::nullopt;
  return match[1].str();
}

std::optional<std::string> readAuthErrorCode(const std::exception& error) {
  // The pointer form of `dynamic_cast` gives null for another type instead of throwing, so the
  // checks can follow one another.
  if (const auto* auth = dynamic_cast<const platform::supabase::AuthException*>(&error)) {
    if (!auth->code().empty()) return auth->code();
    // Its text says "code: null)" when it has none: only the message may tell.
    return extractErrorCode(auth->message());
  }
  if (const auto* signIn = dynamic_cast<const platform::signin::SignInException*>(&error)) {
    if (!signIn->code().empty()) return signIn->code();
  }
  // Also serves a sign-in exception whose code is empty.
  return extractErrorCode(error.what());
}

std::string authErrorKey(const std::optional<std::string>& code) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> keys{{
      {"invalid_credentials", "auth.errors.invalid_credentials"},
      {"email_exists", "auth.errors.email_exists"},
      {"email_conflict_identity_not_deletable", "auth.errors.user_already_exists"},
      {"user_already_exists", "auth.errors.user_already_exists"},
      {"identity_already_exists", "auth.errors.identity_already_exists"},
      {"email_address_invalid", "auth.errors.email_address_invalid"},
      {"canceled", "auth.errors.canceled"},
  }};
  // An unlisted code such as "weak_password" ends at the default key, just as no code does.
  if (code) {
    for (const auto& [known, key] : keys) {
      if (known == *code) return std::string(key);
    }
  }
  return "auth.errors.default";
}

std::string mapAuthErrorCodeToKey(const std::optional<std::string>& code, const Translator& translate) {
  return translate(authErrorKey(code));
}

bool isExistingAccountAuthCode(const std::optional<std::string>& code) {
  return code && (*code == "user_already_exists" || *code == "email_exists" || *code == "identity_already_exists" ||
                  *code == "email_conflict_identity_not_deletable");
}

AuthFailure mappedAuthFailure(const std::exception& error, std::string_view fallbackCode, const Translator& translate) {
  auto code = readAuthErrorCode(error);
  // Must come before the next line, which moves the code out. An error without a code and the
  // fallback "login_failed" gives the default message with code "login_failed"; "weak_password"
  // gives the same message but keeps its own code.
  auto message = mapAuthErrorCodeToKey(code, translate);
  return AuthFailure(std::move(message), code ? std::move(*code) : std::string(fallbackCode));
}

}  // namespace quorvel
