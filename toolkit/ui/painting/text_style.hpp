#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/painting/shadow.hpp"

namespace tk {

enum class FontWeight : int {
  w100 = 100,
  w200 = 200,
  w300 = 300,
  w400 = 400,
  w500 = 500,
  w600 = 600,
  w700 = 700,
  w800 = 800,
  w900 = 900,
  normal = 400,
  bold = 700,
};

enum class TextDecoration { none, underline, overline, lineThrough };
enum class TextAlign { left, right, center, justify, start, end };
enum class TextOverflow { clip, fade, ellipsis, visible };

// Glyphs painted with `gradient` laid over `rect` of the paragraph (the text's
// own coordinates, origin at its top-left) instead of a flat colour, wherever
// the glyphs fall and however wide the text is.
struct TextGradient {
  LinearGradient gradient;
  Rect rect;
  friend bool operator==(const TextGradient&, const TextGradient&) = default;
};

// Every field is optional: an unset field inherits from the enclosing style.
struct TextStyle {
  std::optional<std::string> fontFamily;
  std::optional<double> fontSize;
  std::optional<FontWeight> fontWeight;
  std::optional<bool> italic;
  std::optional<Color> color;
  std::optional<double> letterSpacing;
  std::optional<double> height;  // line height as a multiple of the font size
  std::optional<TextDecoration> decoration;
  std::optional<Color> decorationColor;
  std::optional<std::vector<Shadow>> shadows;
  std::optional<TextGradient> foregroundGradient;  // replaces the colour's paint, not its layout
  std::optional<Color> backgroundColor;  // fills the text's line box behind the glyphs

  // This style with the fields set in `changes` replaced.
  TextStyle copyWith(const TextStyle& changes) const {
    TextStyle out = *this;
    auto take = [](auto& dst, const auto& src) {
      if (src) dst = src;
    };
    take(out.fontFamily, changes.fontFamily);
    take(out.fontSize, changes.fontSize);
    take(out.fontWeight, changes.fontWeight);
    take(out.italic, changes.italic);
    take(out.color, changes.color);
    take(out.letterSpacing, changes.letterSpacing);
    take(out.height, changes.height);
    take(out.decoration, changes.decoration);
    take(out.decorationColor, changes.decorationColor);
    take(out.shadows, changes.shadows);
    take(out.foregroundGradient, changes.foregroundGradient);
    take(out.backgroundColor, changes.backgroundColor);
    return out;
  }
  // `other` over this one: what a child style does to its parent's.
  TextStyle merge(const TextStyle& other) const { return copyWith(other); }

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

}  // namespace tk
