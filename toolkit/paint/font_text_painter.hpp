#pragma once

#include <memory>

#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/text/font_collection.hpp"

namespace tk {

// Draws runs with the text engine (Pango) over `fonts`, the collection the
// measurer laid them out with, so glyphs land where layout put them.
TextPainter fontTextPainter(std::shared_ptr<const FontCollection> fonts);

}  // namespace tk
