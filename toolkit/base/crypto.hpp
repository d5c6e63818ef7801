#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// Bytes from OpenSSL's CSPRNG. Throws std::runtime_error if it cannot supply them.
std::vector<std::uint8_t> randomBytes(std::size_t count);

// A random (version 4) UUID, lowercase and hyphenated.
std::string uuidV4();

// RFC 4648 base64 with padding. Decoding is strict: no whitespace, padding required.
std::string base64Encode(std::string_view bytes);
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::optional<std::string> base64Decode(std::string_view text);

// The URL-safe alphabet ('-' and '_'), written without padding; decoding
// accepts it with or without.
std::string base64UrlEncode(std::string_view bytes);
std::string base64UrlEncode(std::span<const std::uint8_t> bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);

// SHA-256 digest as 64 lowercase hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace tk
