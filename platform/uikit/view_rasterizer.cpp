/*
 * Paints a view tree into a bitmap with cairo and Pango. render() checks the size, lays a cairo
 * surface over the image's own bytes and starts drawView() at the root, which calls itself for the
 * subviews with the origin moved to each child. For one view, drawContent() paints the background,
 * then the image, then the text or the painter's drawing. The cairo context carries clip,
 * transform and group down the recursion, so drawView() brackets its changes with save and
 * restore. That inherited clip also decides which views can be skipped.
 */
#include "platform/uikit/view_rasterizer.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_text_field.hpp"
#include "platform/uikit/ui_text_view.hpp"
#include "platform/uikit/ui_view.hpp"

namespace ios {

namespace view_rasterizer_detail {

// A view at or below this alpha is skipped with its whole subtree: 0.01 draws nothing, 0.02 is
// still drawn.
constexpr double kInvisibleAlpha = 0.01;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

void setColor(cairo_t* cr, const UIColor& color) {
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

// One bullet for each character: the length shows, the text does not.
std::string dotsFor(const std::string& text) {
  std::string dots;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes look like 10xxxxxx and are passed over, so a two-byte character
    // such as C3 A9 gives one bullet, not two.
    if ((c & 0xC0) != 0x80) dots += "\u2022";
  }
  return dots;
}

enum class TextPlacement { centredLine, wrappedFromTop };

// Draws from the current origin, with the bounds' width as the line width. Pango measures in units
// of 1/PANGO_SCALE, hence the factors on the way in and the division on the way out.
void drawText(cairo_t* cr, const std::string& text, const UIColor& color, double fontSize, const CGRect& bounds,
              TextPlacement placement) {
  if (text.empty()) return;
  std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_cairo_create_layout(cr));
  std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_from_string("Sans"));
  // A size of zero or less falls back to the default, 17.
  pango_font_description_set_absolute_size(font.get(), (fontSize > 0 ? fontSize : ViewRasterizer::kDefaultFontSize) *
                                                           PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  // Both the ellipsis and the wrapping below depend on this width; without it the line would run
  // on past the bounds.
  pango_layout_set_width(layout.get(), static_cast<int>(bounds.width() * PANGO_SCALE));
  if (placement == TextPlacement::centredLine) {
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    // Keeps line breaks in the text from starting a second line, which would upset the vertical
    // centring.
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  } else {
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  int width = 0;
  int height = 0;
  pango_layout_get_size(layout.get(), &width, &height);
  const double y = placement == TextPlacement::centredLine ? (bounds.height() - double(height) / PANGO_SCALE) / 2 : 0;
  setColor(cr, color);
  cairo_move_to(cr, 0, y);
  pango_cairo_show_layout(cr, layout.get());
}

void drawImage(cairo_t* cr, const CGImage& image, const CGRect& bounds) {
  // cairo dictates the row length it accepts; the pixels are packed at four bytes each, so any
  // other stride would skew the rows.
  if (!image.isValid() || cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width) != image.width * 4) return;
  // cairo only reads from a source surface: the const bytes stay untouched.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> source(cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(image.bgrx.data()), CAIRO_FORMAT_RGB24, image.width, image.height, image.width * 4));
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, bounds.width(), bounds.height());
  // Needed because of the padding set below: the paint fills the whole clip, and without this one
  // the edge colours would spread over the neighbouring views.
  cairo_clip(cr);
  // Stretches to the bounds without keeping proportions: a 100x50 image in 50x50 bounds is scaled
  // by 0.5 across and 1 down.
  cairo_scale(cr, bounds.width() / image.width, bounds.height() / image.height);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Edges keep their colour instead of fading into nothing.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Whether anything drawn within (-margin, -margin) to (width + margin,
// height + margin) of the current origin can reach the current clip.
bool reachesClip(cairo_t* cr, double width, double height, double margin) {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  // The extents come back in the current user space, so they compare directly with view units
  // whatever scale and translation are in force.
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  return -margin < x2 && width + margin > x1 && -margin < y2 && height + margin > y1;
}

// How far a view's own drawing may reach beyond its bounds: a line of text
// centred in a short label overhangs it; wrapped text runs on below.
double contentOverhang(UIView& view) {
  // An infinite margin passes every comparison in reachesClip(), so a text view is not skipped
  // however far its text runs.
  if (dynamic_cast<UITextView*>(&view)) return HUGE_VAL;
  // Small sizes count as the default: a 12 point field gets a margin of 34, a 20 point one 40.
  if (auto* field = dynamic_cast<UITextField*>(&view)) return 2 * std::max(field->fontSize, ViewRasterizer::kDefaultFontSize);
  if (auto* label = dynamic_cast<UILabel*>(&view)) return 2 * std::max(label->fontSize, ViewRasterizer::kDefaultFontSize);
  return 1;
}

void drawContent(cairo_t* cr, UIView& view) {
  const auto bounds = view.bounds();
  // Rows scrolled out of sight cost no text layout.
  if (!reachesClip(cr, bounds.width(), bounds.height(), contentOverhang(view))) return;
  if (const auto& color = view.backgroundColor()) {
    setColor(cr, *color);
    cairo_rectangle(cr, 0, 0, bounds.width(), bounds.height());
    cairo_fill(cr);
  }
  if (const auto& image = view.layerContents()) drawImage(cr, *image, bounds);
  if (auto* field = dynamic_cast<UITextField*>(&view)) {
    drawText(cr, field->isSecureTextEntry ? dotsFor(field->text) : field->text, field->textColor, field->fontSize,
             bounds, TextPlacement::centredLine);
  } else if (auto* label = dynamic_cast<UILabel*>(&view)) {
    drawText(cr, label->text, label->textColor, label->fontSize, bounds, TextPlacement::centredLine);
  } else if (auto* text = dynamic_cast<UITextView*>(&view)) {
    drawText(cr, text->text, text->textColor, text->fontSize, bounds, TextPlacement::wrappedFromTop);
  } else if (auto* surface = dynamic_cast<TkSurfaceView*>(&view); surface && surface->painter) {
    // The restore below undoes the clip, and with it the transform or source the painter may have
    // set, before the children are drawn.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, bounds.width(), bounds.height());
    cairo_clip(cr);
    surface->painter(cr);
    cairo_restore(cr);
  }
}

// Draws `view` with the context's origin at its bounds' top left corner.
void drawView(cairo_t* cr, UIView& view) {
  if (view.isHidden() || view.alpha() <= kInvisibleAlpha) return;
  // Only a clipping view can be dropped here: without clipping, a child may lie outside its
  // parent's bounds and still be visible.
  const auto bounds = view.bounds();
  // A clipping view wholly outside the clip shows nothing of its subtree.
  if (view.clipsToBounds() && !reachesClip(cr, bounds.width(), bounds.height(), 0)) return;
  cairo_save(cr);
  if (view.clipsToBounds()) {
    cairo_rectangle(cr, 0, 0, bounds.width(), bounds.height());
    cairo_clip(cr);
  }
  const bool translucent = view.alpha() < 1;
  // The view and its children are first composed at full strength and then blended once. Applying
  // the alpha to each piece would let the background show through a child that covers it.
  if (translucent) cairo_push_group(cr);
  drawContent(cr, view);
  for (const auto& child : view.subviews()) {
    cairo_save(cr);
    // The bounds' origin is the scroll offset: a child at y 300 in a parent whose bounds start at
    // 250 is drawn at 50.
    cairo_translate(cr, child->frame().minX() - bounds.minX(), child->frame().minY() - bounds.minY());
    drawView(cr, *child);
    cairo_restore(cr);
  }
  if (translucent) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, view.alpha());
  }
  cairo_restore(cr);
}

}  // namespace view_rasterizer_detail

namespace vrd = view_rasterizer_detail;

std::optional<CGImage> ViewRasterizer::render(UIView& view, double scale, bool opaque) {
  const auto bounds = view.bounds();
  // Written as a negation so that a NaN scale is refused too.
  if (view.isHidden() || bounds.isEmpty() || !(scale > 0)) return std::nullopt;
  // A partial pixel gets a whole one, 10.5 becoming 11, while the small subtraction keeps rounding
  // noise such as 30.0000000001 from adding a row or column.
  const double w = std::ceil(bounds.width() * scale - 1e-9);
  const double h = std::ceil(bounds.height() * scale - 1e-9);
  // Checked while still doubles, so the casts to int below stay in range.
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return std::nullopt;
  CGImage image{static_cast<int>(w), static_cast<int>(h), {}};
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width);
  if (stride != image.width * 4) return std::nullopt;
  image.bgrx.assign(static_cast<std::size_t>(stride) * image.height, 0);
  // The surface draws straight into image.bgrx without owning it, so the vector must not be
  // resized or released while the surface is in use.
  std::unique_ptr<cairo_surface_t, vrd::SurfaceDeleter> surface(cairo_image_surface_create_for_data(
      image.bgrx.data(), CAIRO_FORMAT_ARGB32, image.width, image.height, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  {
    std::unique_ptr<cairo_t, vrd::ContextDeleter> cr(cairo_create(surface.get()));
    if (opaque) {
      cairo_set_source_rgb(cr.get(), 0, 0, 0);
      cairo_paint(cr.get());
    }
    // From here on everything is measured in view units; the root's own frame position plays no
    // part.
    cairo_scale(cr.get(), scale, scale);
    vrd::drawView(cr.get(), view);
    // A cairo context keeps its first error and ignores later drawing, so this one check covers
    // the whole tree.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  }
  // Pending drawing must reach the bytes before the image is handed out.
  cairo_surface_flush(surface.get());
  return image;
}

}  // namespace ios
