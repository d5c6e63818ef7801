#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/rendering/hit_test_result.hpp"
#include "toolkit/ui/rendering/icon_set.hpp"

namespace tk {

class RenderObjectElement;
class TextMeasurer;
class ImageCache;
class MathTypesetter;
class VideoDecoder;

// Layout, paint and hit testing of the laid-out tree. Layout is incremental:
// a node marked dirty walks up to its relayout boundary (a node whose size
// does not depend on its children, or whose parent does not read its size),
// and only boundaries are laid out again. Paint records one picture per node
// and reuses the pictures of unchanged subtrees.
class RenderPipeline {
 public:
  RenderPipeline();
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  TextMeasurer& text();
  void setTextMeasurer(std::shared_ptr<TextMeasurer> measurer);
  ImageCache* images() const noexcept { return _images; }
  void setImageCache(ImageCache* cache) noexcept { _images = cache; }
  // Typesets the `math` primitive's formulas; without one they show their source as text.
  MathTypesetter* maths() const noexcept { return _maths; }
  void setMathTypesetter(MathTypesetter* typesetter) noexcept { _maths = typesetter; }
  // Decodes the `video` primitive's frames; without one videos stay blank.
  VideoDecoder* videos() const noexcept { return _videos; }
  void setVideoDecoder(VideoDecoder* decoder) noexcept { _videos = decoder; }
  // The design system's icons, drawn by `Icon` through the image cache; install
  // them before the first frame. Without a set icons draw nothing.
  const IconSet& icons() const noexcept { return _icons; }
  void setIcons(IconSet icons) { _icons = std::move(icons); }
  // The asset of the icon `name`, or null; a name the installed set lacks is
  // logged once.
  const std::string* iconAsset(std::string_view name);

  // Lays out what is dirty; the root fills the view.
  void flushLayout(RenderObjectElement& root, Size view);
  // The frame's display list; damage covers what changed since the last one.
  DisplayList paint(RenderObjectElement& root, Size view, double devicePixelRatio);
  bool needsPaint(const RenderObjectElement& root) const;
  // The nodes under `point` (view coordinates), deepest first.
  HitTestResult hitTest(RenderObjectElement& root, Offset point);

  void addRelayoutBoundary(RenderObjectElement& node);
  void forget(RenderObjectElement& node);

  // A layout fault (an overflow): reported once per node and message, in debug builds.
  void reportLayoutProblem(const RenderObjectElement& node, const std::string& message);

  // Counters of the last flush, for tests and benchmarks.
  struct Stats {
    std::int64_t layouts = 0;     // performLayout calls
    std::int64_t pictures = 0;    // pictures recorded
  };
  const Stats& stats() const noexcept { return _stats; }
  Stats& mutableStats() noexcept { return _stats; }

  std::shared_ptr<const Picture> record(RenderObjectElement& node, const Matrix& toView);

  // Above this many damaged rectangles a frame reports their bounding box instead.
  static constexpr std::size_t kMaxDamageRects = 32;

 private:
  std::shared_ptr<TextMeasurer> _text;
  ImageCache* _images = nullptr;
  MathTypesetter* _maths = nullptr;
  VideoDecoder* _videos = nullptr;
  IconSet _icons;
  std::unordered_set<std::string> _missingIcons;
  std::vector<RenderObjectElement*> _dirty;
  std::unordered_set<std::string> _reported;
  std::vector<Rect> _damage;
  Size _lastView;
  Stats _stats;
};

}  // namespace tk
