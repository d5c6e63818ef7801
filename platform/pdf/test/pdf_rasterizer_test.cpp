/*
 * Checks PdfRasterizer against a two-page PDF that cairo builds in memory, so no fixture file is
 * needed. The tests load those bytes, compare page sizes in points, then render pages to PNG and
 * decode them again to look at single pixels. Unreadable input, page indexes outside the document
 * and resolutions of zero or less must come back as failures.
 */
#include "platform/pdf/pdf_rasterizer.hpp"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include "toolkit/paint/raster_image.hpp"

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

constexpr double kA4Width = 595.2756;
constexpr double kA4Height = 841.8898;

// Page 1: A4, white with a red square at its top left; page 2: 400 x 300, blue.
std::vector<std::uint8_t> twoPagePdf() {
  std::vector<std::uint8_t> bytes;
  // The surface keeps the address of `bytes` and appends to it while drawing, so the vector must
  // outlive the surface.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &bytes, kA4Width, kA4Height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 72, 72);
  cairo_fill(cr);
  cairo_show_page(cr);
  // The new size has to be set after the first page is shown and before anything is drawn on the
  // second.
  cairo_pdf_surface_set_size(surface, 400, 300);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the document into `bytes`, so it has to happen before the return.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

using platform::pdf::PdfRasterizer;

TEST(PdfRasterizerTest, ReadsPageCountAndSizes) {
  auto pdf = PdfRasterizer::load(twoPagePdf());
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_EQ(pdf->pageCount(), 2);
  EXPECT_NEAR(pdf->pageSizePoints(0).first, kA4Width, 0.01);
  EXPECT_NEAR(pdf->pageSizePoints(0).second, kA4Height, 0.01);
  EXPECT_NEAR(pdf->pageSizePoints(1).first, 400, 0.01);
  EXPECT_NEAR(pdf->pageSizePoints(1).second, 300, 0.01);
  // Two pages have the indexes 0 and 1; outside them the size is zero by zero, not an error.
  EXPECT_EQ(pdf->pageSizePoints(2), std::make_pair(0.0, 0.0));
  EXPECT_EQ(pdf->pageSizePoints(-1), std::make_pair(0.0, 0.0));
}

TEST(PdfRasterizerTest, RendersPagesAtTheAskedResolution) {
  auto pdf = PdfRasterizer::load(twoPagePdf());
  ASSERT_TRUE(pdf) << pdf.error();
  // Moved, it keeps its document.
  PdfRasterizer moved = std::move(*pdf);

  auto png = moved.renderPagePng(0, 120);
  ASSERT_TRUE(png) << png.error();
  auto image = tk::decodePng(*png);
  ASSERT_TRUE(image) << image.error();
  // 595.2756 pt × 120 / 72 is 992.1 and 841.8898 pt gives 1403.1; the tolerance of 1 admits
  // rounding either way.
  EXPECT_NEAR(image->width, 992, 1);
  EXPECT_NEAR(image->height, 1403, 1);
  // 72 pt at 120 dpi is 120 px: red inside, white beyond.
  EXPECT_EQ(image->pixel(10, 10), tk::Color(0xffff0000));
  EXPECT_EQ(image->pixel(110, 110), tk::Color(0xffff0000));
  EXPECT_EQ(image->pixel(130, 130), tk::Color(0xffffffff));

  // At 72 dpi one point is one pixel, so the 400 × 300 page keeps its numbers.
  auto second = moved.renderPagePng(1, 72);
  ASSERT_TRUE(second) << second.error();
  auto blue = tk::decodePng(*second);
  ASSERT_TRUE(blue);
  EXPECT_EQ(blue->width, 400);
  EXPECT_EQ(blue->height, 300);
  EXPECT_EQ(blue->pixel(200, 150), tk::Color(0xff0000ff));
}

TEST(PdfRasterizerTest, RefusesWhatItCannotRead) {
  EXPECT_FALSE(PdfRasterizer::load({}));
  // A valid-looking header with no document behind it must not be enough to load.
  const std::string junk = "%PDF-1.4 not really";
  EXPECT_FALSE(PdfRasterizer::load(std::vector<std::uint8_t>(junk.begin(), junk.end())));

  auto pdf = PdfRasterizer::load(twoPagePdf());
  ASSERT_TRUE(pdf);
  EXPECT_FALSE(pdf->renderPagePng(2, 72));
  EXPECT_FALSE(pdf->renderPagePng(-1, 72));
  EXPECT_FALSE(pdf->renderPagePng(0, 0));
  EXPECT_FALSE(pdf->renderPagePng(0, -5));
}

}  // namespace
