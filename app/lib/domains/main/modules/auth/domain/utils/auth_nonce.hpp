#pragma once

#include <string>

namespace quorvel {

// The OpenID Connect nonce of an Apple sign-in: the provider signs the hash
// into its identity token, the backend gets the raw value and checks that the
// two agree, so a token taken from another sign-in cannot be replayed.
struct AuthNonce {
  // 16 random bytes, base64url without padding.
  std::string raw;
  // SHA-256 of the raw nonce's bytes, lowercase hex.
  std::string hashed;

  static AuthNonce generate();
  static AuthNonce fromRaw(std::string raw);
};

}  // namespace quorvel
