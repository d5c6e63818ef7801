#pragma once

#include <cstddef>
#include <memory>

#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/text_measurer.hpp"

namespace tk {

// Lays paragraphs out with Pango over a font collection. Frames ask for the same
// paragraphs again, so the last `cacheSize` layouts are kept (a hit returns the
// same object). Runs are what drawTextRun draws: each run drawn alone at its
// origin reproduces the paragraph.
//
// Thread safety: none. Use it, the layouts it returns and its collection on one
// thread, the UI thread; a backend drawing on another thread makes its own
// collection from the same manifest.
class PangoTextMeasurer final : public TextMeasurer {
 public:
  explicit PangoTextMeasurer(std::shared_ptr<const FontCollection> fonts, std::size_t cacheSize = 256);
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  std::shared_ptr<const TextLayout> layout(const TextLayoutRequest& request) override;

  const std::shared_ptr<const FontCollection>& fonts() const { return _fonts; }

 private:
  struct Caches;
  std::shared_ptr<const FontCollection> _fonts;
  std::unique_ptr<Caches> _caches;
};

}  // namespace tk
