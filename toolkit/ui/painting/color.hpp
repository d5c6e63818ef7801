/*
 * Packs a colour into one 32-bit value and derives new colours from it channel by channel. The
 * accessors unpack channels to 0..255, and the deriving methods rebuild through fromARGB.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tk {

// A colour as 0xAARRGGBB, the form the render tree carries.
struct Color {
  std::uint32_t value = 0;

  constexpr Color() = default;
  // The alpha byte must be spelled out: 0xFF0000 has alpha 0 and is a fully transparent red.
  constexpr Color(std::uint32_t argb) : value(argb) {}  // NOLINT(google-explicit-constructor)

  static constexpr Color fromARGB(int a, int r, int g, int b) {
    // Masking keeps the low 8 bits, so an out-of-range channel wraps instead of saturating: 256
    // becomes 0. Callers clamp first where that matters.
    return Color((static_cast<std::uint32_t>(a & 0xff) << 24) | (static_cast<std::uint32_t>(r & 0xff) << 16) |
                 (static_cast<std::uint32_t>(g & 0xff) << 8) | static_cast<std::uint32_t>(b & 0xff));
  }

  constexpr int alpha() const { return static_cast<int>((value >> 24) & 0xff); }
  constexpr int red() const { return static_cast<int>((value >> 16) & 0xff); }
  constexpr int green() const { return static_cast<int>((value >> 8) & 0xff); }
  constexpr int blue() const { return static_cast<int>(value & 0xff); }
  constexpr double opacity() const { return alpha() / 255.0; }

  constexpr Color withAlpha(int a) const { return fromARGB(a, red(), green(), blue()); }
  // Alpha rounded from a 0..1 opacity, as `withOpacity` does.
  Color withOpacity(double o) const {
    // Halves round away from zero, so an opacity of 0.5 gives 127.5 and then alpha 128.
    return withAlpha(static_cast<int>(std::lround(std::clamp(o, 0.0, 1.0) * 255.0)));
  }

  static Color lerp(Color a, Color b, double t) {
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    // A t outside 0..1 extrapolates, so the clamp must come before fromARGB masks. From 200 to 255
    // at t = 2 the mix is 310, which is held at 255; masking alone would leave 54.
    return fromARGB(std::clamp(mix(a.alpha(), b.alpha()), 0, 255), std::clamp(mix(a.red(), b.red()), 0, 255),
                    std::clamp(mix(a.green(), b.green()), 0, 255), std::clamp(mix(a.blue(), b.blue()), 0, 255));
  }

  friend constexpr bool operator==(Color, Color) = default;
};

namespace colors {
inline constexpr Color transparent{0x00000000};
inline constexpr Color black{0xFF000000};
inline constexpr Color white{0xFFFFFFFF};
}  // namespace colors

}  // namespace tk
