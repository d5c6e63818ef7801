#pragma once

#include <string_view>

#include "app/lib/domains/shared/models/field.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// The account forms' checks. Each returns true when the text is valid, else
// sets the translated message on the field and returns false.
class ValidationUtils {
 public:
  ValidationUtils() = delete;

  static constexpr std::size_t kMinPasswordLength = 8;

  // Blank: "email_empty_error"; an address must start the text (anything may
  // follow it), else "email_invalid_error".
  static bool isValidEmail(tk::BuildContext& context, std::string_view email, Field& field);
  // Blank: "password_empty_error"; fewer than 8 characters: "password_length_error".
  static bool isValidPassword(tk::BuildContext& context, std::string_view password, Field& field);
  // The password's checks on its field, then the confirmation's on its own,
  // then "password_not_match_error" on both when they differ.
  static bool isValidPasswords(tk::BuildContext& context, std::string_view password, std::string_view confirmation,
                               Field& passwordField, Field& confirmationField);
};

}  // namespace quorvel
