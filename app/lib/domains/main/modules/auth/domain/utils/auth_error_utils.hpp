#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/translator.hpp"
#include "app/lib/domains/shared/network/failures/auth_failure.hpp"

namespace quorvel {

// The code written in an error's text: the first "code: " followed by word
// characters (letters, digits, underscore) and a closing parenthesis, as in
// "AuthException(message: ..., code: weak_password)". None without one.
std::optional<std::string> extractErrorCode(std::string_view text);

// The code of a raised error: the backend auth error's or the sign-in kit's
// own code when it carries one, else the one written in its text.
std::optional<std::string> readAuthErrorCode(const std::exception& error);

// The translation key for an auth error code (none: the default message).
std::string authErrorKey(const std::optional<std::string>& code);
// The translated message for an auth error code.
std::string mapAuthErrorCodeToKey(const std::optional<std::string>& code, const Translator& translate);

// Codes meaning that the identity or address already has an account.
bool isExistingAccountAuthCode(const std::optional<std::string>& code);

// The failure of a sign-in, link or registration step that raised `error`:
// the translated message of its code, and that code or `fallbackCode`.
AuthFailure mappedAuthFailure(const std::exception& error, std::string_view fallbackCode, const Translator& translate);

}  // namespace quorvel
