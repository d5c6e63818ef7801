/*
 * Computes block heights from a text style, falling back to a font size of 15 and a line height of
 * 1.2.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_block_layout.hpp"

namespace quorvel {

double SheetContentBlockLayout::emptyParagraphHeight(const tk::TextStyle& style) {
  return style.fontSize.value_or(15) * style.height.value_or(1.2);
}

double SheetContentBlockLayout::listItemFirstLineHeight(const tk::TextStyle& style, double textScale) {
  return textScale * style.fontSize.value_or(15) * style.height.value_or(1.2);
}

// Halves the space left over: 15 × 1.2 = 18 gives (18 − 6) / 2 = 6, and a scale of 2 gives 15.
double SheetContentBlockLayout::listBulletTopPadding(const tk::TextStyle& style, double textScale) {
  return (listItemFirstLineHeight(style, textScale) - kBulletSize) / 2;
}

}  // namespace quorvel
