/*
 * Reads PDFs back for tests. PdfProbe::read goes through poppler for sizes, text, words and fonts,
 * while pdfPixel draws the page with PdfRasterizer and decodes the PNG. Neither returns an error:
 * an unreadable document gives a probe with `readable` false and no pages, and a pixel that cannot
 * be had gives the zero colour.
 */
#include "platform/pdf/testing/pdf_probe.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>

#include "platform/pdf/pdf_rasterizer.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace platform::pdf::testing {

PdfProbe PdfProbe::read(const std::vector<std::uint8_t>& bytes) {
  PdfProbe probe;
  if (bytes.empty()) return probe;
  // poppler reads from this buffer without copying it, so it is declared before the document and
  // outlives it.
  std::vector<char> data(bytes.begin(), bytes.end());
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(data.data(), static_cast<int>(data.size())));
  if (!document) return probe;
  probe.readable = true;
  for (int i = 0; i < document->pages(); ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    PdfProbePage out;
    const auto box = page->page_rect(poppler::media_box);
    out.width = box.width();
    out.height = box.height();
    // An empty rectangle asks for the text of the whole page.
    const auto text = page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
    out.text.assign(text.begin(), text.end());
    // The font option is needed for get_font_size below.
    for (auto& word : page->text_list(poppler::page::text_list_include_font)) {
      const auto t = word.text().to_utf8();
      const auto r = word.bbox();
      out.words.push_back(
          PdfProbeWord{std::string(t.begin(), t.end()), r.x(), r.y(), r.width(), r.height(), word.get_font_size()});
    }
    probe.pages.push_back(std::move(out));
  }
  for (const auto& font : document->fonts()) probe.fonts.push_back(font.name());
  return probe;
}

std::string PdfProbe::allText() const {
  std::string out;
  for (const auto& page : pages) out += page.text + "\n";
  return out;
}

// Loads and draws anew at each call. Since x and y are pixels at `dpi`, they equal points only at
// 72.
tk::Color pdfPixel(const std::vector<std::uint8_t>& bytes, int page, int x, int y, double dpi) {
  auto pdf = PdfRasterizer::load(bytes);
  if (!pdf) return tk::Color(0);
  auto png = pdf->renderPagePng(page, dpi);
  if (!png) return tk::Color(0);
  auto image = tk::decodePng(*png);
  if (!image || x >= image->width || y >= image->height) return tk::Color(0);
  return image->pixel(x, y);
}

}  // namespace platform::pdf::testing
