/*
 * Converts between 16 bytes and the hyphenated text. Random values take the same path as outside
 * input: the generated text goes through parse, so one routine defines the byte order.
 */
#include "platform/ios/uuid.hpp"

#include "toolkit/base/crypto.hpp"

namespace ios {

namespace {

constexpr std::array<std::size_t, 4> kHyphens{8, 13, 18, 23};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Uuid Uuid::random() {
  auto parsed = parse(tk::uuidV4());
  // tk::uuidV4 always gives the hyphenated form.
  return *parsed;
}

std::optional<Uuid> Uuid::parse(std::string_view text) noexcept {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == kHyphens[0] || i == kHyphens[1] || i == kHyphens[2] || i == kHyphens[3]) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = hexValue(text[i]);
    // Reading i + 1 stays in bounds: the length is 36 and the digit groups have even lengths, so
    // pairs never straddle a hyphen position and the last one starts at 34.
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return Uuid{bytes};
}

std::string Uuid::uuidString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < _bytes.size(); ++i) {
    // Hyphens precede bytes 4, 6, 8 and 10, which are text positions 8, 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[_bytes[i] >> 4];
    out += kDigits[_bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace ios
