#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/ui/painting/color.hpp"

namespace platform::pdf::testing {

struct PdfProbeWord {
  std::string text;
  double x = 0;
  double y = 0;  // top, from the page's top
  double width = 0;
  double height = 0;
  double fontSize = 0;
};

struct PdfProbePage {
  double width = 0;
  double height = 0;
  std::string text;
  std::vector<PdfProbeWord> words;
};

// A PDF read back for tests: pages with their sizes, text and words.
struct PdfProbe {
  bool readable = false;
  std::vector<PdfProbePage> pages;
  std::vector<std::string> fonts;  // the embedded fonts' names, as a font list gives them
  static PdfProbe read(const std::vector<std::uint8_t>& bytes);
  std::string allText() const;
};

// The colour of a pixel of a page drawn at `dpi`.
tk::Color pdfPixel(const std::vector<std::uint8_t>& bytes, int page, int x, int y, double dpi = 72);

}  // namespace platform::pdf::testing
