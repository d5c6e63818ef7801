/*
 * Loads a PDF from memory through poppler, reports its page count and page sizes, and renders
 * single pages to opaque PNG. load checks the bytes, hands them to poppler and sets up one empty
 * slot per page; the size and render calls share those slots, which are filled on first use and
 * then kept. Load and render failures come back as error text. A moved-from object holds no state
 * and acts like a document of zero pages.
 */
#include "platform/pdf/pdf_rasterizer.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "toolkit/base/logger.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace platform::pdf {

namespace pdf_rasterizer_detail {

// poppler's own diagnostics are debug lines: failures reach the caller.
void routePopplerMessages() {
  // The error function is global to the process, so it is installed once, even when several loads
  // run at the same time.
  static std::once_flag routed;
  std::call_once(routed, [] {
    poppler::set_debug_error_function(
        [](const std::string& message, void*) { tk::Log::debug("[PdfRasterizer] poppler: {}", message); }, nullptr);
  });
}

// Landscape and seascape are the quarter turns, where the width shown is the height of the page
// box.
bool sideways(const poppler::page& page) {
  const auto o = page.orientation();
  return o == poppler::page::landscape || o == poppler::page::seascape;
}

}  // namespace pdf_rasterizer_detail

struct PdfRasterizer::State {
  // The document reads from `bytes`, which must outlive it: declared first.
  std::vector<char> bytes;
  // Members are destroyed in reverse order: the pages go before their document, and the document
  // before its bytes.
  std::unique_ptr<poppler::document> document;
  std::vector<std::unique_ptr<poppler::page>> pages;
};

PdfRasterizer::PdfRasterizer(std::unique_ptr<State> state) : _state(std::move(state)) {}
// Defaulted here, where State is complete, because unique_ptr needs the full type to delete it.
PdfRasterizer::PdfRasterizer(PdfRasterizer&&) noexcept = default;
PdfRasterizer& PdfRasterizer::operator=(PdfRasterizer&&) noexcept = default;
PdfRasterizer::~PdfRasterizer() = default;

tl::expected<PdfRasterizer, std::string> PdfRasterizer::load(std::vector<std::uint8_t> bytes) {
  pdf_rasterizer_detail::routePopplerMessages();
  if (bytes.empty()) return tl::make_unexpected(std::string("empty PDF"));
  // poppler takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return tl::make_unexpected(std::string("PDF too large"));
  }
  auto state = std::make_unique<State>();
  state->bytes.assign(bytes.begin(), bytes.end());
  // The input is released before parsing, so that one copy of the file stays in memory rather than
  // two.
  bytes.clear();
  bytes.shrink_to_fit();
  state->document.reset(
      poppler::document::load_from_raw_data(state->bytes.data(), static_cast<int>(state->bytes.size())));
  if (!state->document) return tl::make_unexpected(std::string("not a readable PDF"));
  if (state->document->is_locked()) return tl::make_unexpected(std::string("PDF protected by a password"));
  const int count = state->document->pages();
  state->pages.resize(static_cast<std::size_t>(std::max(0, count)));
  return PdfRasterizer(std::move(state));
}

int PdfRasterizer::pageCount() const { return _state ? static_cast<int>(_state->pages.size()) : 0; }

std::pair<double, double> PdfRasterizer::pageSizePoints(int pageIndex) const {
  if (!_state || pageIndex < 0 || pageIndex >= pageCount()) return {0.0, 0.0};
  // const covers the pointer, not the State behind it, so a const call may fill the slot. A page
  // that fails to open leaves it null and is tried again next time.
  auto& slot = _state->pages[static_cast<std::size_t>(pageIndex)];
  if (!slot) slot.reset(_state->document->create_page(pageIndex));
  if (!slot) return {0.0, 0.0};
  const poppler::rectf box = slot->page_rect(poppler::crop_box);
  // A 595 x 842 box turned by a quarter is reported as 842 x 595.
  if (pdf_rasterizer_detail::sideways(*slot)) return {box.height(), box.width()};
  return {box.width(), box.height()};
}

tl::expected<std::vector<std::uint8_t>, std::string> PdfRasterizer::renderPagePng(int pageIndex, double dpi) const {
  if (!_state || pageIndex < 0 || pageIndex >= pageCount()) {
    return tl::make_unexpected("no page " + std::to_string(pageIndex));
  }
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(dpi > 0.0) || dpi > 2400.0) return tl::make_unexpected("bad resolution " + std::to_string(dpi));
  auto& slot = _state->pages[static_cast<std::size_t>(pageIndex)];
  if (!slot) slot.reset(_state->document->create_page(pageIndex));
  if (!slot) return tl::make_unexpected("page " + std::to_string(pageIndex) + " unreadable");

  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image image = renderer.render_page(slot.get(), dpi, dpi);
  if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) {
    return tl::make_unexpected("page " + std::to_string(pageIndex) + " could not be drawn");
  }
  tk::RasterImage raster(image.width(), image.height());
  const char* rows = image.const_data();
  for (int y = 0; y < image.height(); ++y) {
    std::uint32_t* out = raster.argb.data() + static_cast<std::size_t>(y) * raster.width;
    // Copied row by row, because poppler's rows may be longer than width * 4 bytes.
    std::memcpy(out, rows + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row(),
                static_cast<std::size_t>(raster.width) * 4);
    // Drawn on opaque paper: every pixel is opaque.
    for (int x = 0; x < raster.width; ++x) out[x] |= 0xff000000u;
  }
  auto png = tk::encodePng(raster);
  if (png.empty()) return tl::make_unexpected(std::string("PNG encoding failed"));
  return png;
}

}  // namespace platform::pdf
