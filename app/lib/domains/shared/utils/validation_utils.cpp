/*
 * Checks what is typed in the account forms and puts a translated message on the field that fails.
 * The checks go from the most basic to the most precise and stop at the first failure, so a field
 * gets one reason at a time. setFieldError both sets the message and supplies the false that the
 * public checks return. A valid text leaves its field untouched.
 */
#include "app/lib/domains/shared/utils/validation_utils.hpp"

#include "app/lib/domains/shared/utils/detail/pcre_pattern.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace {

// Inside the first class "+-/" is a range, so the comma, the dash and the dot
// are allowed before the "@" too.
const detail::PcrePattern& emailPattern() {
  // Built on the first call and shared by the later ones.
  static const detail::PcrePattern pattern(R"(^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9-.]+\.[a-zA-Z]+)");
  return pattern;
}

bool isBlankInput(std::string_view text) { return StringUtil::trim(text).empty(); }

// Characters as the text field counts them (UTF-16 units).
bool isShortPassword(std::string_view password) {
  return StringUtil::utf16Length(password) < ValidationUtils::kMinPasswordLength;
}

bool setFieldError(tk::BuildContext& context, Field& field, std::string_view key) {
  field.setError(tk::tr(context, key));
  return false;
}

// The single-password checks, in order.
bool checkSinglePassword(tk::BuildContext& context, std::string_view password, Field& field) {
  // Blank is tested first, so eight spaces are reported as an empty password although they are
  // long enough.
  if (isBlankInput(password)) return setFieldError(context, field, "password_empty_error");
  if (isShortPassword(password)) return setFieldError(context, field, "password_length_error");
  return true;
}

}  // namespace

bool ValidationUtils::isValidEmail(tk::BuildContext& context, std::string_view email, Field& field) {
  if (isBlankInput(email)) return setFieldError(context, field, "email_empty_error");
  // The pattern gets the untrimmed text, so an address after a leading space is invalid.
  if (!emailPattern().matchAtStart(email)) return setFieldError(context, field, "email_invalid_error");
  return true;
}

bool ValidationUtils::isValidPassword(tk::BuildContext& context, std::string_view password, Field& field) {
  return checkSinglePassword(context, password, field);
}

bool ValidationUtils::isValidPasswords(tk::BuildContext& context, std::string_view password,
                                       std::string_view confirmation, Field& passwordField, Field& confirmationField) {
  if (!checkSinglePassword(context, password, passwordField)) return false;
  if (!checkSinglePassword(context, confirmation, confirmationField)) return false;
  if (password != confirmation) {
    // Both fields get the message; the second call supplies the result.
    setFieldError(context, passwordField, "password_not_match_error");
    return setFieldError(context, confirmationField, "password_not_match_error");
  }
  return true;
}

}  // namespace quorvel
