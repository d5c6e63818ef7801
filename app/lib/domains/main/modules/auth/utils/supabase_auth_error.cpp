/*
 * Turns a backend auth error into one of the known enum codes and into a translation key, both
 * read from one table. The message path first reduces the error to its enum value and then finds
 * the key by that value, so a backend code without a row ends at the unexpected-failure key. For
 * example, "weak_password" becomes weakPassword and then "auth_error_weak_password".
 */
#include "app/lib/domains/main/modules/auth/utils/supabase_auth_error.hpp"

#include <utility>

namespace quorvel {

namespace {

struct Row {
  std::string_view backendCode;
  SupabaseAuthErrorCode code;
  std::string_view key;
};

// The count must follow the rows: one row too many does not compile, while a count too high adds
// blank rows carrying the first enum value, emailAdressInvalid.
constexpr std::array<Row, 9> kRows{{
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
}};

}  // namespace

SupabaseAuthErrorCode SupabaseAuthErrorExtension::errorCode(const platform::supabase::AuthException& error) {
  for (const auto& row : kRows) {
    if (row.backendCode == error.code()) return row.code;
  }
  return SupabaseAuthErrorCode::unexpectedFailure;
}

std::string SupabaseAuthErrorExtension::getMessage(const platform::supabase::AuthException& error) {
  const auto code = errorCode(error);
  for (const auto& row : kRows) {
    if (row.code == code) return std::string(row.key);
  }
  // Reached for unexpectedFailure, which has no row in the table.
  return "auth_error_unexpected_failure";
}

}  // namespace quorvel
