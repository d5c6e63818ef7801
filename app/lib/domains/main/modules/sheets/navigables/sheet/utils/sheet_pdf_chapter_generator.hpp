#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_build_bundle.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_slices.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_html_builder.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

class SheetPdfTexRenderer;

// Prints a PDF failure to the debug console: prefix, error, a line break
// and where it happened.
void sheetPdfLogFailure(std::string_view prefix, std::string_view error);

// Lays a slice out as a PDF of its own: first with its formulas drawn (when
// it has any and a renderer is given), and when that pass fails, again with
// every formula as readable text. A slice without blocks gives one blank page.
class SheetPdfChapterGenerator {
 public:
  SheetPdfChapterGenerator(const SheetPdfBuildBundle& bundle, SheetPdfTexRenderer* renderer)
      : _bundle(bundle), _renderer(renderer) {}

  tk::Future<tl::expected<std::vector<std::uint8_t>, std::string>> generateSlicePdf(SheetPdfChapterSlice slice,
                                                                                    SheetPdfImageSource images);

 private:
  tk::Future<tl::expected<std::vector<std::uint8_t>, std::string>> generateOnce(bool withLatex,
                                                                                const SheetPdfChapterSlice& slice,
                                                                                SheetPdfImageSource images);
  const SheetPdfBuildBundle& _bundle;
  SheetPdfTexRenderer* _renderer;
};

}  // namespace quorvel
