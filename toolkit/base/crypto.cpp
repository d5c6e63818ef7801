/*
 * Supplies random bytes and text encodings on top of OpenSSL. Both kinds of base64 go through one
 * chunked encoder and one strict decoder; the URL forms only swap two characters and cut or
 * restore the padding around them. Malformed text decodes to nullopt, while a failing OpenSSL
 * random or digest call throws std::runtime_error.
 */
#include "toolkit/base/crypto.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <stdexcept>

namespace tk {

namespace {

bool isBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string encode(const unsigned char* data, std::size_t size) {
  // Every started group of 3 bytes becomes 4 characters, so 4 bytes need 4 * ((4 + 2) / 3) = 8.
  std::string text(4 * ((size + 2) / 3), '\0');
  // EVP_EncodeBlock takes an int length, so go in whole 3-byte groups.
  constexpr std::size_t kChunk = 3 * (INT_MAX / 4 / 3);
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < size; offset += kChunk) {
    const auto n = std::min(kChunk, size - offset);
    // The count returned leaves out the NUL that EVP_EncodeBlock appends, so the next chunk
    // overwrites it and the last one falls on the string's own terminator.
    written += static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()) + written, data + offset, static_cast<int>(n)));
  }
  return text;
}

void toUrlAlphabet(std::string& text) {
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  // For empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so erase(0) is still
  // valid.
  text.erase(text.find_last_not_of('=') + 1);
}

}  // namespace

std::vector<std::uint8_t> randomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t offset = 0; offset < count;) {
    const auto n = std::min<std::size_t>(count - offset, INT_MAX);
    if (RAND_bytes(bytes.data() + offset, static_cast<int>(n)) != 1) {
      throw std::runtime_error{"RAND_bytes failed"};
    }
    offset += n;
  }
  return bytes;
}

std::string uuidV4() {
  auto b = randomBytes(16);
  // The high four bits of byte 6 carry the version and the top two of byte 8 the variant: 0xff
  // becomes 0x4f here and 0xbf below.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  return fmt::format(
      "{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-"
      "{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}",
      b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

std::string base64Encode(std::string_view bytes) {
  return encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string base64Encode(std::span<const std::uint8_t> bytes) { return encode(bytes.data(), bytes.size()); }

std::optional<std::string> base64Decode(std::string_view text) {
  // EVP_DecodeBlock skips whitespace and turns padding into zero bytes, so
  // check the shape here and trim the padding from its result.
  if (text.size() % 4 != 0 || text.size() > INT_MAX) {
    return std::nullopt;
  }
  // Only trailing '=' are cut, so one in the middle stays in data and fails the alphabet check.
  // "TQ==" gives data "TQ" and padding 2, and its 3 decoded bytes are trimmed to 1.
  const auto data = text.substr(0, text.find_last_not_of('=') + 1);
  const auto padding = text.size() - data.size();
  if (padding > 2 || !std::all_of(data.begin(), data.end(), isBase64Char)) {
    return std::nullopt;
  }
  std::string bytes(text.size() / 4 * 3, '\0');
  const int decoded =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (decoded < 0) {
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(decoded) - padding);
  return bytes;
}

std::string base64UrlEncode(std::string_view bytes) {
  auto text = base64Encode(bytes);
  toUrlAlphabet(text);
  return text;
}

std::string base64UrlEncode(std::span<const std::uint8_t> bytes) {
  auto text = base64Encode(bytes);
  toUrlAlphabet(text);
  return text;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  if (text.find_first_of("+/") != std::string_view::npos) {
    return std::nullopt;
  }
  // "TQ" becomes "TQ==". A length of 4n + 1 cannot be valid base64: it would get three '=', which
  // base64Decode refuses.
  std::string standard{text};
  std::replace(standard.begin(), standard.end(), '-', '+');
  std::replace(standard.begin(), standard.end(), '_', '/');
  // Unpadded input is padded here; padded input passes through unchanged.
  standard.append((4 - standard.size() % 4) % 4, '=');
  return base64Decode(standard);
}

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error{"SHA-256 failed"};
  }
  std::string hex;
  hex.reserve(2 * size);
  for (unsigned int i = 0; i < size; ++i) {
    fmt::format_to(std::back_inserter(hex), "{:02x}", digest[i]);
  }
  return hex;
}

}  // namespace tk
