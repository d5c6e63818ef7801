#pragma once

// For raster backends only: includes cairo.
#include <cairo.h>

#include "toolkit/paint/display_list.hpp"
#include "toolkit/text/font_collection.hpp"

namespace tk {

// Draws one positioned run with the collection's faces, exactly as the Pango
// text measurer measured it (same font map, same shaping). On the collection's
// thread only (see PangoTextMeasurer).
void drawTextRun(cairo_t* cr, const FontCollection& fonts, const TextRun& run);

}  // namespace tk
