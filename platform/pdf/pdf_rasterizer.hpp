#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace platform::pdf {

// Reads a PDF held in memory and draws its pages to PNG. poppler stays behind
// the pimpl so that its headers reach no other unit.
class PdfRasterizer {
 public:
  static tl::expected<PdfRasterizer, std::string> load(std::vector<std::uint8_t> bytes);

  PdfRasterizer(PdfRasterizer&&) noexcept;
  PdfRasterizer& operator=(PdfRasterizer&&) noexcept;
  ~PdfRasterizer();

  int pageCount() const;
  // An opaque PNG of the page at `dpi` (72 = one pixel per point).
  tl::expected<std::vector<std::uint8_t>, std::string> renderPagePng(int pageIndex, double dpi) const;
  // Width and height in points, as the page is shown (its rotation applied);
  // {0, 0} for an index out of range.
  std::pair<double, double> pageSizePoints(int pageIndex) const;

 private:
  struct State;
  explicit PdfRasterizer(std::unique_ptr<State> state);
  std::unique_ptr<State> _state;
};

}  // namespace platform::pdf
