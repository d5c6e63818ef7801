/*
 * Builds a nonce pair from random bytes or a given text, hashing the text before it is moved.
 */
#include "app/lib/domains/main/modules/auth/domain/utils/auth_nonce.hpp"

#include "toolkit/base/crypto.hpp"

namespace quorvel {

AuthNonce AuthNonce::generate() { return fromRaw(tk::base64UrlEncode(tk::randomBytes(16))); }

AuthNonce AuthNonce::fromRaw(std::string raw) {
  auto hashed = tk::sha256Hex(raw);
  return {std::move(raw), std::move(hashed)};
}

}  // namespace quorvel
