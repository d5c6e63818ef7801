#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ios {

// A UUID as the platform's foundation has it: 16 bytes whose standard text
// form is upper-case, hyphenated 8-4-4-4-12.
class Uuid {
 public:
  // A fresh random (version 4) UUID.
  static Uuid random();
  // The 36-character hyphenated form, in either case; nullopt otherwise.
  static std::optional<Uuid> parse(std::string_view text) noexcept;

  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  [[nodiscard]] std::string uuidString() const;
  [[nodiscard]] const std::array<std::uint8_t, 16>& bytes() const { return _bytes; }

  friend bool operator==(const Uuid&, const Uuid&) = default;

 private:
  explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : _bytes{bytes} {}

  std::array<std::uint8_t, 16> _bytes;
};

}  // namespace ios
