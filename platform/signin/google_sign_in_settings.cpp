/*
 * Reads the two Google client identifiers from the process environment at each call, and turns an
 * unset or empty variable into an absent one.
 */
#include "platform/signin/google_sign_in_settings.hpp"

#include <cstdlib>

namespace platform::signin {

namespace {
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}
}  // namespace

GoogleSignInSettings GoogleSignInSettings::fromEnvironment() {
  return {variable("QUORVEL_GOOGLE_CLIENT_ID"), variable("QUORVEL_GOOGLE_SERVER_CLIENT_ID")};
}

}  // namespace platform::signin
