#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "frameworks/vorlix_analytics/vorlix_mask_marker_view.hpp"
#include "platform/uikit/cg_geometry.hpp"
#include "platform/uikit/cg_image.hpp"
#include "platform/uikit/ui_view.hpp"
#include "platform/uikit/ui_window.hpp"

namespace vorlix::native {

// Which rectangles of a captured window replay covers, and the covers.
// Everything but painting is main-thread work.
class ReplayMasker {
 public:
  using WallTime = std::chrono::system_clock::time_point;
  enum class Kind { input, text, image, webView };
  struct Candidate {
    ios::CGRect rect;
    Kind kind;
  };
  struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
  };
  // Bridged masks count as fresh up to this age.
  static constexpr auto kBridgedMaskFreshness = std::chrono::milliseconds(2500);

  ReplayMasker() = delete;

  static std::optional<VorlixMaskFlag> replayMaskFlag(const ios::UIView& view);
  static void setReplayMaskFlag(ios::UIView& view, VorlixMaskFlag flag);

  // `now` is the main loop's wall time.
  static std::optional<Kind> classifyView(const ios::UIView& view, WallTime now);
  static std::vector<ios::CGRect> collectMasks(ios::UIWindow& window, bool maskAllText, bool maskAllImages,
                                               WallTime now);

  // The process-wide masks of a bridged runtime.
  static void setBridgedMasks(std::vector<ios::CGRect> masks, WallTime at);
  static void clearBridgedMasks();
  static std::optional<std::vector<ios::CGRect>> freshBridgedMasks(WallTime now);

  // `rects` in the bitmap's pixels, `scale` output pixels per window point.
  static void paintMasks(const std::vector<ios::CGRect>& rects, ios::CGImage& bitmap, double scale);
  static Rgb averageColor(const ios::CGImage& bitmap, const ios::CGRect& rect);
  // The cover's colour over an area of `average`.
  static Rgb coverColor(Rgb average);
  static double coverRadius(const ios::CGRect& rect, double scale);
};

}  // namespace vorlix::native
