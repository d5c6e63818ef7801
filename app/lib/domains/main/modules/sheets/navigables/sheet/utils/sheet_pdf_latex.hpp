#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "toolkit/async/future.hpp"
#include "toolkit/ui/math_typesetter.hpp"

namespace quorvel {

// One formula drawn: a PNG and the size it is placed at, in points.
struct SheetPdfLatexRaster {
  std::vector<std::uint8_t> png;
  double widthPt = 0;
  double heightPt = 0;
};

// Draws TeX into PNG. No raster: the formula shows as text. An error: the
// whole formula pass of the slice fails (it is then laid out without images).
class SheetPdfTexRenderer {
 public:
  virtual ~SheetPdfTexRenderer() = default;
  virtual tk::Future<tl::expected<std::optional<SheetPdfLatexRaster>, std::string>> render(std::string tex,
                                                                                           bool display,
                                                                                           double pixelRatio) = 0;

 protected:
  SheetPdfTexRenderer() = default;
  SheetPdfTexRenderer(const SheetPdfTexRenderer&) = default;
  SheetPdfTexRenderer& operator=(const SheetPdfTexRenderer&) = default;
};

// The app's maths typesetter (TeX to SVG in its worker, which reads each
// formula from its pipe and is restarted after a timeout), rasterised by
// librsvg. A refused formula, or a worker that died on it, gives no raster.
class SheetPdfTypesetterTexRenderer final : public SheetPdfTexRenderer {
 public:
  explicit SheetPdfTypesetterTexRenderer(tk::MathTypesetter& typesetter, tk::Color color = tk::Color(0xFF373633),
                                         double fontSize = 15)
      : _typesetter(typesetter), _color(color), _fontSize(fontSize) {}
  tk::Future<tl::expected<std::optional<SheetPdfLatexRaster>, std::string>> render(std::string tex, bool display,
                                                                                   double pixelRatio) override;

 private:
  tk::MathTypesetter& _typesetter;
  tk::Color _color;
  double _fontSize;
};

bool sheetPdfMarkdownContainsMath(std::string_view markdown);
bool sheetPdfMarkdownHtmlLikelyHasLatex(std::string_view markdown);
bool sheetPdfPrefersDisplayMath(std::string_view tex);
// "sheet-pdf-latex://" and the key in base64url with padding, and back.
std::string sheetPdfLatexSourceForKey(std::string_view key);
std::string sheetPdfDecodeLatexStorageKey(std::string_view encoded);

// The formulas of one slice's first pass. `process` replaces the formula
// elements of an HTML text: inline formulas that read as Unicode become
// italic text, the others image tags once drawn (`renderWanted` draws those
// a first `process` asked for), else monospace TeX.
class SheetPdfLatexCache {
 public:
  static constexpr double kPixelRatio = 1.75;
  static constexpr std::size_t kMemoryBudget = std::size_t{32} << 20;

  static bool needsCache(std::string_view markdown);

  std::string process(std::string_view html);
  tk::Future<tl::expected<void, std::string>> renderWanted(SheetPdfTexRenderer& renderer);
  // Forgets what was placed (a new layout of the same slice starts afresh)
  // but keeps the drawings.
  void startLayout() { _fragmentsByKey.clear(); }
  const SheetPdfLatexRaster* assetForUri(std::string_view source) const;
  std::size_t totalAssetBytes() const { return _assetBytes; }
  bool hasWanted() const { return !_wanted.empty(); }
  void dispose();

 private:
  std::string formulaHtml(std::string_view tex, bool ownParagraph, bool display);

  std::map<std::string, std::string> _fragmentsByKey;
  std::map<std::string, SheetPdfLatexRaster> _assetsByKey;
  std::set<std::string> _failedKeys;  // drawn and refused: text from now on
  std::map<std::string, std::pair<std::string, bool>> _wanted;  // key → repaired TeX, display
  std::size_t _assetBytes = 0;
};

}  // namespace quorvel
