/*
 * Starts from a copy of the base style and overwrites just the fields the given style sets, so an
 * inner style can be layered over an outer one without losing what it leaves open.
 */
#pragma once

#include "toolkit/text/text_layout.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/rendering/gradient_shader.hpp"

namespace tk {

// `style`'s set fields over `base`: what a span or a field draws with.
inline ResolvedTextStyle resolveTextStyle(const ResolvedTextStyle& base, const TextStyle& style) {
  ResolvedTextStyle out = base;
  if (style.fontFamily) out.fontFamily = *style.fontFamily;
  if (style.fontSize) out.fontSize = *style.fontSize;
  if (style.fontWeight) out.fontWeight = static_cast<int>(*style.fontWeight);
  if (style.italic) out.italic = *style.italic;
  if (style.color) out.color = *style.color;
  if (style.letterSpacing) out.letterSpacing = *style.letterSpacing;
  if (style.height) out.height = *style.height;
  if (style.decoration) out.decoration = *style.decoration;
  // A new text colour also recolours the decoration unless the style names a decoration colour: a
  // red span in black text gets a red underline, even if `base` had its own.
  if (style.decorationColor) {
    out.decorationColor = *style.decorationColor;
  } else if (style.color) {
    out.decorationColor = *style.color;
  }
  if (style.shadows) out.shadows = *style.shadows;
  if (style.backgroundColor) out.background = *style.backgroundColor;
  if (style.foregroundGradient) {
    out.foreground = linearGradientShader(style.foregroundGradient->gradient, style.foregroundGradient->rect);
  }
  return out;
}

}  // namespace tk
