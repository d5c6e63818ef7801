/*
 * Binds a font collection, kept alive by the returned callable, to text run drawing; a null
 * collection gives an empty painter.
 */
#include "toolkit/paint/font_text_painter.hpp"

#include <utility>

#include "toolkit/text/pango_text_run.hpp"

namespace tk {

TextPainter fontTextPainter(std::shared_ptr<const FontCollection> fonts) {
  if (!fonts) return {};
  return [fonts = std::move(fonts)](cairo_t* cr, const TextRun& run) { drawTextRun(cr, *fonts, run); };
}

}  // namespace tk
