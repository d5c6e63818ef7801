/*
 * Turns a list of blocks into a paginated PDF in memory. Layouter first flattens the blocks into a
 * list of Items, each a height and a paint closure that learns its y when drawn; writePdf then
 * walks the list once, starts a new page when the next item does not fit, and runs the closures.
 * Measuring ends before drawing starts, and the Layouter is gone by then, so a closure must copy
 * or share what it draws. Errors thrown while measuring become the returned error; cairo's are
 * read from the surface at the end. Lengths are in points and y grows downward.
 */
#include "platform/pdf/pdf_writer.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "toolkit/image/image_decoder.hpp"
#include "toolkit/image/vips_startup.hpp"

namespace platform::pdf {

namespace pdf_writer_detail {

// Deleter for GObject handles in smart pointers; it gives back the reference that the creating
// call returned. A shared_ptr built from a null pointer and a deleter still calls the deleter,
// hence the test.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
using Layout = std::shared_ptr<PangoLayout>;

// One strip of a page: text lines, table rows and whole boxes are strips, so
// pages break between them.
struct Item {
  using Paint = std::function<void(cairo_t*, double y, bool pageTop)>;
  Item() = default;
  Item(double h, Paint p) : height(h), paint(std::move(p)) {}

  // Fixed before painting. The page position advances by it whether or not paint is set, so an
  // Item with an empty paint is plain space.
  double height = 0;
  Paint paint;
  int group = 0;                 // the table a row belongs to
  // Set for a row marked repeat; writePdf does not put the shared header above such a row.
  bool isHeader = false;
  std::shared_ptr<Item> header;  // repeated atop each further page of the group
};

// cairo takes channels from 0 to 1: 51 becomes 0.2.
void setColor(cairo_t* cr, tk::Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
}

// Pango colours have 16 bits per channel. 257 is 65535 / 255, so 255 maps to exactly 65535, 128 to
// 32896 and 0 to 0.
guint16 channel16(int value) { return static_cast<guint16>(value * 257); }

// Pango tries a comma-separated list in order: family A with fallbacks B and C gives "A,B,C".
std::string familyList(const PdfTextStyle& style) {
  std::string families = style.family;
  for (const auto& fallback : style.fallback) families += "," + fallback;
  return families;
}

// Adds a path and leaves the filling to the caller. The radius is cut to half the shorter side so
// that corners cannot overlap: 100 x 20 with radius 15 uses 10, which makes both ends half
// circles.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // The new sub-path keeps cairo from drawing a line from an earlier current point to the first
  // arc. The arcs run clockwise from the top right corner, and cairo joins them with the straight
  // sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Measures blocks at a given width and emits their Items. One Pango context serves all the text,
// and one counter numbers the tables, so the blocks of a document must go through the same
// Layouter for table ids to stay distinct.
class Layouter {
 public:
  Layouter(const PdfPageFormat& format, const PdfFontMap* fonts) : _format(format) {
    _context.reset(
        pango_font_map_create_context(fonts != nullptr ? fonts->pangoMap() : pango_cairo_font_map_get_default()));
    // One user unit per point, unhinted: the layout is the same on any surface.
    pango_cairo_context_set_resolution(_context.get(), 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(_context.get(), options);
    // The context keeps its own copy of the options.
    cairo_font_options_destroy(options);
  }

  // Appends the strips of one block to `out` from top to bottom; x is the left edge and width the
  // room available. Boxes and tables call back into it for their content with a narrower width.
  // The vertical place is not known here: writePdf or the enclosing closure supplies it when
  // painting. An unreadable image or SVG throws, which leaves `out` partly filled.
  void flatten(const PdfBlock& block, double x, double width, std::vector<Item>& out) {
    switch (block.kind) {
      case PdfBlock::Kind::text: return flattenText(block, x, width, out);
      case PdfBlock::Kind::gap:
        if (block.height > 0) out.push_back(Item{block.height, {}});
        return;
      case PdfBlock::Kind::bar: {
        const tk::Color color = block.color;
        out.push_back(Item{block.height, [x, width, h = block.height, color](cairo_t* cr, double y, bool) {
                             setColor(cr, color);
                             cairo_rectangle(cr, x, y, width, h);
                             cairo_fill(cr);
                           }});
        return;
      }
      case PdfBlock::Kind::box: return flattenBox(block, x, width, out);
      case PdfBlock::Kind::image: return flattenImage(block, x, width, out);
      case PdfBlock::Kind::svg: return flattenSvg(block, x, width, out);
      case PdfBlock::Kind::table: return flattenTable(block, x, width, out);
    }
  }

 private:
  // Joins the texts of all spans into one layout and turns each span's style into attributes over
  // its own byte range. The width matters only when the block wraps, so callers that switch
  // wrapping off pass 0.
  Layout makeLayout(const PdfBlock& block, double width) {
    Layout layout(pango_layout_new(_context.get()), GObjectUnref{});
    std::string text;
    PangoAttrList* attrs = pango_attr_list_new();
    for (const auto& span : block.spans) {
      // Pango counts attribute positions in UTF-8 bytes, as size() does: spans "Hé" and "llo"
      // cover 0 to 3 and 3 to 6.
      const auto start = static_cast<guint>(text.size());
      text += span.text;
      const auto end = static_cast<guint>(text.size());
      const auto& s = span.style;
      PangoFontDescription* font = pango_font_description_new();
      pango_font_description_set_family(font, familyList(s).c_str());
      pango_font_description_set_weight(font, static_cast<PangoWeight>(s.weight));
      pango_font_description_set_style(font, s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
      // An absolute size is not scaled by the resolution; it is given in Pango units, so 12 points
      // become 12 * 1024 = 12288.
      pango_font_description_set_absolute_size(font, s.size * PANGO_SCALE);
      auto add = [&](PangoAttribute* attr) {
        attr->start_index = start;
        attr->end_index = end;
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_insert(attrs, attr);
      };
      add(pango_attr_font_desc_new(font));
      // The attribute holds its own copy of the description.
      pango_font_description_free(font);
      add(pango_attr_foreground_new(channel16(s.color.red()), channel16(s.color.green()), channel16(s.color.blue())));
      // Pango colour attributes carry no alpha; a translucent colour needs a second attribute over
      // the same range.
      if (s.color.alpha() < 255) add(pango_attr_foreground_alpha_new(channel16(s.color.alpha())));
      if (s.background) {
        const tk::Color bg = *s.background;
        add(pango_attr_background_new(channel16(bg.red()), channel16(bg.green()), channel16(bg.blue())));
        if (bg.alpha() < 255) add(pango_attr_background_alpha_new(channel16(bg.alpha())));
      }
      if (s.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (s.strikethrough) add(pango_attr_strikethrough_new(TRUE));
    }
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout.get(), attrs);
    // The layout holds its own reference to the list by now.
    pango_attr_list_unref(attrs);
    if (block.wrap) {
      // Kept at one point or more, because Pango takes a negative width to mean no limit.
      pango_layout_set_width(layout.get(), static_cast<int>(std::max(1.0, width) * PANGO_SCALE));
      // Breaks between words, and inside a word when it is too long for a line of its own.
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
      pango_layout_set_alignment(layout.get(), block.align == PdfAlign::center ? PANGO_ALIGN_CENTER
                                               : block.align == PdfAlign::end  ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT);
    }
    return layout;
  }

  // The width a block would take if nothing made it wrap, used to shrink a box to its content.
  // Text is laid out once more without wrapping, so its widest line counts; a box takes its widest
  // child plus the side padding. Kinds that report 0 do not widen the box around them.
  double intrinsicWidth(const PdfBlock& block) {
    switch (block.kind) {
      case PdfBlock::Kind::text: {
        PdfBlock unwrapped = block;
        unwrapped.wrap = false;
        auto layout = makeLayout(unwrapped, 0);
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        return block.indent + logical.width / static_cast<double>(PANGO_SCALE);
      }
      case PdfBlock::Kind::box: {
        double w = 0;
        for (const auto& child : block.children) w = std::max(w, intrinsicWidth(child));
        return w + block.padding.left + block.padding.right;
      }
      case PdfBlock::Kind::image: return block.width;
      default: return 0;
    }
  }

  // Emits one Item per laid-out line, so that a paragraph can continue on the next page. The
  // indent moves the text right and narrows it by the same amount, and leaves room for the marker.
  void flattenText(const PdfBlock& block, double x, double width, std::vector<Item>& out) {
    const double textX = x + block.indent;
    const double textWidth = std::max(1.0, width - block.indent);
    Layout layout = makeLayout(block, textWidth);
    Layout marker;
    // The marker borrows the font of the first span, so a block without spans shows none.
    if (!block.marker.empty() && !block.spans.empty()) {
      PdfBlock markerBlock;
      markerBlock.kind = PdfBlock::Kind::text;
      PdfTextStyle style = block.spans.front().style;
      style.color = block.markerColor;
      style.background.reset();
      markerBlock.spans = {PdfSpan{block.marker, style}};
      markerBlock.wrap = false;
      marker = makeLayout(markerBlock, 0);
    }
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    struct Line {
      PangoLayoutLine* line;
      PangoRectangle logical;
      int baseline;
    };
    std::vector<Line> lines;
    do {
      // The line belongs to the layout. The closures below share ownership of the layout, which
      // keeps this pointer valid until painting.
      Line line{pango_layout_iter_get_line_readonly(iter), {}, pango_layout_iter_get_baseline(iter)};
      pango_layout_iter_get_line_extents(iter, nullptr, &line.logical);
      lines.push_back(line);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line line = lines[i];
      const double top = line.logical.y / static_cast<double>(PANGO_SCALE);
      // A strip reaches down to the top of the next line, so strips meet without gaps: tops at 0
      // and 16 give a first strip of 16. The last line has no successor and ends at its own
      // logical height.
      const double bottom = i + 1 < lines.size() ? lines[i + 1].logical.y / static_cast<double>(PANGO_SCALE)
                                                 : (line.logical.y + line.logical.height) / static_cast<double>(PANGO_SCALE);
      // Measured from the top of the strip, since the strip may land at any y; cairo places a line
      // of text by its baseline.
      const double baseline = line.baseline / static_cast<double>(PANGO_SCALE) - top;
      double dx = line.logical.x / static_cast<double>(PANGO_SCALE);
      // Pango has already aligned wrapped lines, which shows in logical.x. An unwrapped layout has
      // no width to align in, so the shift is worked out here: a line of 60 in a width of 200
      // moves by 70 when centred and by 140 at the end.
      if (!block.wrap) {
        const double lineWidth = line.logical.width / static_cast<double>(PANGO_SCALE);
        if (block.align == PdfAlign::center) dx = (textWidth - lineWidth) / 2;
        if (block.align == PdfAlign::end) dx = textWidth - lineWidth;
      }
      Layout lineMarker = i == 0 ? marker : nullptr;
      out.push_back(Item{bottom - top, [layout, line, baseline, textX, dx, lineMarker, x](cairo_t* cr, double y, bool) {
                           if (lineMarker) {
                             PangoRectangle logical;
                             pango_layout_get_extents(lineMarker.get(), nullptr, &logical);
                             const double mw = logical.width / static_cast<double>(PANGO_SCALE);
                             // Ends 6 points before the text but never starts left of the block:
                             // with x 50 and indent 20, a marker 8 wide starts at 56, and one 30
                             // wide at 50 instead of 34.
                             cairo_move_to(cr, std::max(x, textX - mw - 6), y + baseline);
                             pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(lineMarker.get(), 0));
                           }
                           cairo_move_to(cr, textX + dx, y + baseline);
                           pango_cairo_show_layout_line(cr, line.line);
                         }});
    }
  }

  // A box is either dissolved into its children's strips, with its padding as gaps, so that pages
  // may break inside it, or painted as one Item that stays whole.
  void flattenBox(const PdfBlock& block, double x, double width, std::vector<Item>& out) {
    const auto& p = block.padding;
    // These features need the size of the whole box before anything is drawn, so any one of them
    // keeps it in one piece.
    const bool atomic = block.fill || block.radius > 0 || block.minHeight > 0 || block.shrinkWrap;
    if (!atomic) {
      if (p.top > 0) out.push_back(Item{p.top, {}});
      for (const auto& child : block.children) flatten(child, x + p.left, std::max(1.0, width - p.left - p.right), out);
      if (p.bottom > 0) out.push_back(Item{p.bottom, {}});
      return;
    }
    double innerWidth = std::max(1.0, width - p.left - p.right);
    if (block.shrinkWrap) {
      double content = 0;
      for (const auto& child : block.children) content = std::max(content, intrinsicWidth(child));
      // Rounded up so that the box is not narrower than its content, and capped by the room
      // available: content of 80.2 gives 81, or 60 if only 60 is free.
      innerWidth = std::min(innerWidth, std::ceil(content));
    }
    // The children go to a private list that the closure shares. Only their heights and paints are
    // used from here on, so a table inside such a box neither breaks across pages nor repeats its
    // header.
    auto inner = std::make_shared<std::vector<Item>>();
    for (const auto& child : block.children) flatten(child, x + p.left, innerWidth, *inner);
    double contentHeight = 0;
    for (const auto& item : *inner) contentHeight += item.height;
    const double height = std::max(block.minHeight, contentHeight + p.top + p.bottom);
    // Centres the content in the space that minHeight adds: minHeight 60, padding 10 above and
    // below and content 20 give height 60 and offset 10 + 20 / 2 = 20.
    const double offset = p.top + (height - p.top - p.bottom - contentHeight) / 2;
    const double boxWidth = innerWidth + p.left + p.right;
    out.push_back(Item{height, [inner, fill = block.fill, radius = block.radius, x, boxWidth, height, offset](
                                   cairo_t* cr, double y, bool pageTop) {
                         if (fill) {
                           setColor(cr, *fill);
                           roundedRect(cr, x, y, boxWidth, height, radius);
                           cairo_fill(cr);
                         }
                         double at = y + offset;
                         for (const auto& item : *inner) {
                           if (item.paint) item.paint(cr, at, pageTop);
                           at += item.height;
                         }
                       }});
  }

  // Decodes while measuring, so an undecodable image fails the document before any page is drawn.
  // The block's width and height are a frame; the picture is fitted into it when painted.
  void flattenImage(const PdfBlock& block, double x, double width, std::vector<Item>& out) {
    tk::startVips();
    auto decoded = tk::ImageDecoder().decode("pdf-image", block.bytes);
    if (!decoded) throw std::runtime_error("image: " + decoded.error());
    std::shared_ptr<const tk::ImageData> image = *decoded;
    double w = std::clamp(block.width, 1.0, std::max(1.0, width - block.padding.left - block.padding.right));
    double h = std::max(1.0, block.height);
    // Taller than a page: scaled down to fit one.
    const double room = _format.contentHeight() - block.padding.top - block.padding.bottom;
    // Width and height shrink by the same factor: with room for 700, a frame of 400 x 1000 becomes
    // 280 x 700. When padding leaves no more than a point of room, the frame is left as it is.
    if (h > room && room > 1) {
      w *= room / h;
      h = room;
    }
    const auto p = block.padding;
    out.push_back(Item{h + p.top + p.bottom, [image, x, w, h, p](cairo_t* cr, double y, bool) {
                         const double nw = std::max(1.0, image->naturalSize.width);
                         const double nh = std::max(1.0, image->naturalSize.height);
                         // The smaller ratio keeps the proportions and the whole picture inside
                         // the frame. A 200 x 100 picture in a 100 x 100 frame is drawn 100 x 50,
                         // at the left edge and 25 below the top.
                         const double scale = std::min(w / nw, h / nh);
                         const double dw = nw * scale;
                         const double dh = nh * scale;
                         const double left = x + p.left;
                         const double top = y + p.top + (h - dh) / 2;
                         cairo_save(cr);
                         if (image->isSvg()) {
                           GError* error = nullptr;
                           std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_data(
                               reinterpret_cast<const guint8*>(image->svg.data()), image->svg.size(), &error));
                           if (error) g_error_free(error);
                           // An SVG that does not parse here leaves its space blank, as its height
                           // is already counted.
                           if (handle) {
                             RsvgRectangle viewport{left, top, dw, dh};
                             rsvg_handle_render_document(handle.get(), cr, &viewport, nullptr);
                           }
                         } else if (image->pixelWidth > 0 && image->pixelHeight > 0) {
                           // Wraps the decoded pixels without copying them. The captured image
                           // keeps them alive, and the cast is there because cairo's signature
                           // takes a mutable pointer even for a surface that is used as a source.
                           cairo_surface_t* surface = cairo_image_surface_create_for_data(
                               reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image->argb.data())),
                               CAIRO_FORMAT_ARGB32, image->pixelWidth, image->pixelHeight, image->pixelWidth * 4);
                           // Move first, then scale: the offset stays in points while one source
                           // pixel becomes dw / pixelWidth wide.
                           cairo_translate(cr, left, top);
                           cairo_scale(cr, dw / image->pixelWidth, dh / image->pixelHeight);
                           cairo_set_source_surface(cr, surface, 0, 0);
                           cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                           cairo_paint(cr);
                           cairo_surface_destroy(surface);
                         }
                         // Undoes the translation and scale, which would otherwise shift every
                         // later item on the page.
                         cairo_restore(cr);
                       }});
  }

  // Stretches the drawing to the full width given and derives the height from its proportions. The
  // handle is parsed once and shared with the closure.
  void flattenSvg(const PdfBlock& block, double x, double width, std::vector<Item>& out) {
    GError* error = nullptr;
    std::shared_ptr<RsvgHandle> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(block.svg.data()), block.svg.size(), &error),
        GObjectUnref{});
    if (error) g_error_free(error);
    if (!handle) throw std::runtime_error("unreadable SVG");
    double iw = 0;
    double ih = 0;
    // Without a usable intrinsic size, these values make the drawing exactly 4 points high at any
    // width, and keep the division below from meeting a zero.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &iw, &ih) || iw <= 0 || ih <= 0) {
      iw = width;
      ih = 4;
    }
    // A 100 x 20 drawing in a width of 500 becomes 100 high.
    const double drawn = width * ih / iw;
    const auto p = block.padding;
    const double height = std::max(block.minHeight, p.top + drawn + p.bottom);
    const double top = (height - drawn) / 2;
    out.push_back(Item{height, [handle, x, width, drawn, top](cairo_t* cr, double y, bool) {
                         RsvgRectangle viewport{x, y + top, width, drawn};
                         rsvg_handle_render_document(handle.get(), cr, &viewport, nullptr);
                       }});
  }

  // Emits one Item per row, so pages break between rows but not inside one. Cell contents are
  // flattened into private lists, and the row's closure paints them together with fills and
  // borders.
  void flattenTable(const PdfBlock& block, double x, double width, std::vector<Item>& out) {
    std::size_t columns = 0;
    for (const auto& row : block.rows) columns = std::max(columns, row.cells.size());
    // A table without cells takes no space; going on would divide by zero.
    if (columns == 0) return;
    // Incremented before use, so ids start at 1 and 0 is left for items outside tables. Two tables
    // in a row get different ids, which keeps the first one's header off the second.
    const int group = ++_groups;
    // Columns share the width equally: four columns in 500 are 125 each.
    const double columnWidth = width / static_cast<double>(columns);
    const tk::Color border = block.borderColor;
    std::shared_ptr<Item> header;
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
      const auto& row = block.rows[r];
      struct Cell {
        std::shared_ptr<std::vector<Item>> items;
        double height = 0;
        PdfInsets padding;
        std::optional<tk::Color> fill;
      };
      std::vector<Cell> cells;
      double rowHeight = 0;
      for (std::size_t c = 0; c < columns; ++c) {
        // A row shorter than the widest one is filled up with empty cells, so its column lines
        // still run across the full width.
        Cell cell{std::make_shared<std::vector<Item>>(), 0, PdfInsets::symmetric(10, 9), std::nullopt};
        if (c < row.cells.size()) {
          const auto& source = row.cells[c];
          cell.padding = source.padding;
          cell.fill = source.fill;
          const double cellX = x + columnWidth * static_cast<double>(c) + cell.padding.left;
          const double inner = std::max(1.0, columnWidth - cell.padding.left - cell.padding.right);
          // Taken by value, because the cell's alignment replaces the block's own.
          for (PdfBlock content : source.content) {
            if (content.kind == PdfBlock::Kind::text) content.align = source.align;
            // Images are painted from their left edge, so the alignment is applied by moving x:
            // with 100 free and an image 40 wide, by 30 when centred and by 60 at the end.
            if (content.kind == PdfBlock::Kind::image && source.align != PdfAlign::start) {
              const double w = std::min(content.width, inner);
              const double shift = source.align == PdfAlign::center ? (inner - w) / 2 : inner - w;
              flatten(content, cellX + shift, w, *cell.items);
              continue;
            }
            flatten(content, cellX, inner, *cell.items);
          }
        }
        for (const auto& item : *cell.items) cell.height += item.height;
        // The tallest cell, padding included, sets the height of the whole row.
        rowHeight = std::max(rowHeight, cell.height + cell.padding.top + cell.padding.bottom);
        cells.push_back(std::move(cell));
      }
      const bool first = r == 0;
      const bool last = r + 1 == block.rows.size();
      const double outer = 0.75;
      const double innerLine = 0.5;
      auto item = std::make_shared<Item>();
      item->height = rowHeight;
      item->group = group;
      item->isHeader = row.repeat;
      // Copying `cells` copies shared pointers, not the contents, so the Item in `out` and the one
      // kept as header paint from the same strips.
      item->paint = [cells, x, width, columnWidth, rowHeight, border, first, last, outer, innerLine](
                        cairo_t* cr, double y, bool pageTop) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
          const auto& cell = cells[c];
          const double cx = x + columnWidth * static_cast<double>(c);
          if (cell.fill) {
            setColor(cr, *cell.fill);
            cairo_rectangle(cr, cx, y, columnWidth, rowHeight);
            cairo_fill(cr);
          }
          const double room = rowHeight - cell.padding.top - cell.padding.bottom;
          // Centres a shorter cell vertically; the clamp keeps rounding from moving the content up
          // into the padding.
          double at = y + cell.padding.top + std::max(0.0, (room - cell.height) / 2);
          for (const auto& inner : *cell.items) {
            if (inner.paint) inner.paint(cr, at, pageTop);
            at += inner.height;
          }
        }
        // Borders come after all the fills and contents, so that a neighbouring cell's fill cannot
        // cover half of a line.
        setColor(cr, border);
        auto line = [cr](double x0, double y0, double x1, double y1, double w) {
          cairo_set_line_width(cr, w);
          cairo_move_to(cr, x0, y0);
          cairo_line_to(cr, x1, y1);
          cairo_stroke(cr);
        };
        // The outer weight marks the top of the table and of each page it continues on. A row
        // below a repeated header is not at the page top and gets the thin line.
        line(x, y, x + width, y, first || pageTop ? outer : innerLine);
        // Between rows, the next row's top line serves as the border, so only the last row draws
        // its own bottom.
        if (last) line(x, y + rowHeight, x + width, y + rowHeight, outer);
        line(x, y, x, y + rowHeight, outer);
        line(x + width, y, x + width, y + rowHeight, outer);
        for (std::size_t c = 1; c < cells.size(); ++c) {
          const double cx = x + columnWidth * static_cast<double>(c);
          line(cx, y, cx, y + rowHeight, innerLine);
        }
      };
      out.push_back(*item);
      // The shared header itself holds no header: no cycle.
      if (row.repeat && !header) header = item;
    }
    // Rows before the header was met carry none; later ones share it.
    for (auto& placed : out) {
      if (placed.group == group) placed.header = header;
    }
  }

  PdfPageFormat _format;
  std::unique_ptr<PangoContext, GObjectUnref> _context;
  int _groups = 0;
};

// cairo's write callback; `closure` is the vector passed when the surface was made. Chunks arrive
// in order and are simply appended.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace pdf_writer_detail

// Lays out everything first and paints second. An empty block list still gives a document with one
// background page.
tl::expected<std::vector<std::uint8_t>, std::string> writePdf(const std::vector<PdfBlock>& blocks,
                                                              const PdfPageFormat& format, const PdfFontMap* fonts) {
  using namespace pdf_writer_detail;
  std::vector<Item> items;
  // Runs before any cairo object exists, so a failed image or SVG can return without cleanup.
  try {
    Layouter layouter(format, fonts);
    for (const auto& block : blocks) layouter.flatten(block, format.margin, format.contentWidth(), items);
  } catch (const std::exception& e) {
    return tl::make_unexpected(std::string(e.what()));
  }

  std::vector<std::uint8_t> bytes;
  // `bytes` must stay in place until the surface is finished, because cairo writes to it through
  // this pointer.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &bytes, format.width, format.height);
  cairo_t* cr = cairo_create(surface);
  auto background = [&] {
    setColor(cr, format.background);
    cairo_rectangle(cr, 0, 0, format.width, format.height);
    cairo_fill(cr);
  };
  background();
  const double top = format.margin;
  const double bottom = format.height - format.margin;
  double y = top;
  int lastGroup = 0;
  for (const auto& item : items) {
    // With page height 842 and margin 40, an item of 30 at y 780 would end at 810, past 802, and
    // moves to the next page. The small tolerance absorbs rounding in the summed heights. The
    // second test keeps an item taller than a page from breaking again at the top: it is drawn
    // there and runs past the margin.
    if (y + item.height > bottom + 1e-6 && y > top + 1e-6) {
      cairo_show_page(cr);
      // A new page starts blank, so the background has to be painted again before its items.
      background();
      y = top;
      // Repeats the header only when the table was already under way on the page before. If the
      // break falls ahead of the table's first row, lastGroup differs and the table simply begins
      // there.
      if (item.group != 0 && item.group == lastGroup && item.header && !item.isHeader) {
        item.header->paint(cr, y, true);
        y += item.header->height;
      }
    }
    // Below a repeated header y has moved on, so the row is told it is not at the page top.
    if (item.paint) item.paint(cr, y, y <= top + 1e-6);
    y += item.height;
    lastGroup = item.group;
  }
  cairo_destroy(cr);
  // Finishing writes the last page and the end of the file through appendBytes; until then `bytes`
  // is incomplete. The status is read afterwards, to include errors from this step, and before the
  // surface is released.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return tl::make_unexpected(std::string(cairo_status_to_string(status)));
  return bytes;
}

}  // namespace platform::pdf
