#include "toolkit/text/pango_text_run.hpp"

#include "toolkit/text/detail/pango_font_collection.hpp"

namespace tk {

void drawTextRun(cairo_t* cr, const FontCollection& fonts, const TextRun& run) {
  if (run.text.empty()) return;
  const detail::PangoFontCollection& pango = detail::pangoFonts(fonts);
  PangoLayout* layout =
      pango.drawingLayout(cr, run.text, {run.fontFamily, run.fontWeight, run.italic, run.fontSize, run.letterSpacing});
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  // The origin is where the run's first glyph starts; alone on its line, Pango
  // may shift that glyph (letter spacing is split around glyphs), so undo it.
  double firstOffset = 0;
  if (line->runs != nullptr) {
    const auto* first = static_cast<const PangoGlyphItem*>(line->runs->data);
    if (first->glyphs->num_glyphs > 0) firstOffset = first->glyphs->glyphs[0].geometry.x_offset / double(PANGO_SCALE);
  }
  cairo_save(cr);
  const Color color = run.color;
  cairo_set_source_rgba(cr, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0, color.opacity());
  cairo_move_to(cr, run.origin.dx - firstOffset, run.origin.dy);
  pango_cairo_show_layout_line(cr, line);
  cairo_new_path(cr);
  cairo_restore(cr);
}

}  // namespace tk
