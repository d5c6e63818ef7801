/*
 * Creates and checks compact HS256 tokens of three base64url parts: header, payload and signature.
 * sign and verify both compute the HMAC over the encoded text "header.payload", so checking needs
 * no JSON to be serialized again. verify yields claims only after the structure, the algorithm and
 * the signature have passed, and reports a refusal as nullopt.
 */
#include "devbackend/jwt.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "toolkit/base/crypto.hpp"

namespace devbackend {

std::string Jwt::hmacSha256(std::string_view key, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The running time of CRYPTO_memcmp does not reveal where the first difference lies; sizes are
// compared first because it reads a.size() bytes from both.
bool Jwt::constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Jwt::sign(const nlohmann::json& claims, std::string_view secret) {
  const std::string header = tk::base64UrlEncode(std::string_view{R"({"alg":"HS256","typ":"JWT"})"});
  const std::string payload = tk::base64UrlEncode(std::string_view{claims.dump()});
  const std::string input = header + "." + payload;
  return input + "." + tk::base64UrlEncode(std::string_view{hmacSha256(secret, input)});
}

std::optional<nlohmann::json> Jwt::verify(std::string_view token, std::string_view secret) {
  if (token.size() > 16 * 1024) return std::nullopt;
  const auto first = token.find('.');
  // Without a first dot the search is skipped, since npos + 1 would wrap to 0. For "aa.bb.cc",
  // first is 2 and second is 5, so "aa.bb" is the signed text and the payload is substr(3, 2).
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return std::nullopt;
  const auto headerText = tk::base64UrlDecode(token.substr(0, first));
  if (!headerText) return std::nullopt;
  const auto header = nlohmann::json::parse(*headerText, nullptr, false);
  if (header.is_discarded() || !header.is_object() || !header.contains("alg") || header["alg"] != "HS256") {
    return std::nullopt;
  }
  const auto signature = tk::base64UrlDecode(token.substr(second + 1));
  if (!signature || !constantTimeEquals(*signature, hmacSha256(secret, token.substr(0, second)))) return std::nullopt;
  const auto payloadText = tk::base64UrlDecode(token.substr(first + 1, second - first - 1));
  if (!payloadText) return std::nullopt;
  auto claims = nlohmann::json::parse(*payloadText, nullptr, false);
  if (claims.is_discarded() || !claims.is_object()) return std::nullopt;
  return claims;
}

}  // namespace devbackend
