#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "platform/supabase/auth_exception.hpp"

namespace quorvel {

enum class SupabaseAuthErrorCode {
  emailAdressInvalid,
  emailAdressNotAuthorized,
  emailExists,
  userAlreadyExists,
  userBanned,
  userNotFound,
  samePassword,
  weakPassword,
  invalidCredentials,
  unexpectedFailure,
};

template <>
struct EnumDescriptor<SupabaseAuthErrorCode> {
  static constexpr std::string_view typeName = "SupabaseAuthErrorCode";
  static constexpr std::array<std::string_view, 10> names{
      "emailAdressInvalid", "emailAdressNotAuthorized", "emailExists",        "userAlreadyExists", "userBanned",
      "userNotFound",       "samePassword",             "weakPassword",       "invalidCredentials", "unexpectedFailure"};
};

// What the password and e-mail settings make of a backend auth error.
class SupabaseAuthErrorExtension {
 public:
  SupabaseAuthErrorExtension() = delete;
  // The error's code among the known ones; anything else is unexpectedFailure.
  static SupabaseAuthErrorCode errorCode(const platform::supabase::AuthException& error);
  // The translation key of that code (the caller translates it).
  static std::string getMessage(const platform::supabase::AuthException& error);
};

}  // namespace quorvel
