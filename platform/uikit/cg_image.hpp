#pragma once

#include <cstdint>
#include <vector>

namespace ios {

// A bitmap image: BGRX, 4 bytes a pixel (blue, green, red, an ignored byte, as
// cairo's RGB24 has them in memory), rows top to bottom without padding.
struct CGImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgrx;

  [[nodiscard]] bool isValid() const {
    return width > 0 && height > 0 && bgrx.size() >= static_cast<std::size_t>(width) * height * 4;
  }
};

}  // namespace ios
