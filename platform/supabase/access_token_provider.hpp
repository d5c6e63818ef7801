#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"

namespace platform::supabase {

// Where the services get the signed-in user's token from (the auth client).
class AccessTokenProvider {
 public:
  virtual ~AccessTokenProvider() = default;
  // The user's access token, refreshed first when it is about to expire;
  // nothing when nobody is signed in. Never fails: a token that could not be
  // refreshed is given as it is, and the backend answers 401.
  virtual tk::Future<std::optional<std::string>> accessToken() = 0;

  // The token at once when no refresh is due: `ready` false means "await
  // accessToken()". Saves a future on the path every request takes.
  struct Now {
    bool ready = false;
    std::optional<std::string> token;
  };
  virtual Now accessTokenNow() const = 0;

 protected:
  AccessTokenProvider() = default;
  AccessTokenProvider(const AccessTokenProvider&) = default;
  AccessTokenProvider& operator=(const AccessTokenProvider&) = default;
};

}  // namespace platform::supabase
