#pragma once

#include <optional>
#include <string>

namespace quorvel {

// One row of a list picker; selections are lists of `value`s.
struct Option {
  std::string value;
  std::string label;
  bool isCorrect = false;  // quiz answers only
  bool isEnabled = true;   // a disabled row is dimmed and ignores taps
  std::optional<std::string> iconPath;  // SVG asset shown before the label
  std::optional<std::string> emoji;     // shown before the label
  friend bool operator==(const Option&, const Option&) = default;
};

}  // namespace quorvel
