#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "packages/vorlix_analytics/src/replay_masks.hpp"
#include "toolkit/async/future.hpp"

namespace tk {
struct DisplayList;
struct RasterImage;
class WidgetsBinding;
}  // namespace tk

namespace vorlix {

// Cairo's premultiplied 0xAARRGGBB pixels as the R, G, B, A bytes a frame carries.
std::vector<std::uint8_t> rgbaBytes(const tk::RasterImage& image);

// Tells the SDK's session replay what to hide in the app's view and, when it
// asks for them, sends a picture of the view once a second. After start():
// the rules are asked for every second; masks are collected after a frame
// was drawn or the rules were refreshed, at most every 250 ms, and sent when
// they changed (or after a refresh, or after a failed send); with
// `captureFrames`, one frame a second while the app is resumed, one at a time.
// Nothing is sent without rules. A collection that fails masks the whole view.
//
// UI thread only. Runs until destroyed (the SDK's one lives as long as the
// process); its binding must outlive it.
class ReplayMaskReporter {
 public:
  using RulesSource = std::function<tk::Future<std::optional<ReplayMaskRules>>()>;
  using MasksSink = std::function<tk::Future<void>(ReplayMaskList rects)>;
  using FrameSink = std::function<tk::Future<void>(ReplayFrame frame)>;
  // Draws the view's display list at `scale` pixels per logical unit.
  using Rasterizer = std::function<tk::Future<tk::RasterImage>(const tk::DisplayList& list, double scale)>;

  static constexpr std::chrono::milliseconds kRulesRefresh{1000};
  static constexpr std::chrono::milliseconds kMinCollectionGap{250};
  static constexpr std::chrono::milliseconds kFrameInterval{1000};
  // Frames never carry more than this many pixels per logical unit.
  static constexpr double kMaxFramePixelRatio = 2;

  ReplayMaskReporter(RulesSource rulesSource, MasksSink masksSink, FrameSink frameSink);
  ~ReplayMaskReporter();
  ReplayMaskReporter(const ReplayMaskReporter&) = delete;
  ReplayMaskReporter& operator=(const ReplayMaskReporter&) = delete;

  // Replaces the cairo raster of the view (tests hold a frame with it).
  void setRasterizer(Rasterizer rasterizer);

  // Starts once, on `binding` (the calling thread's when null); later calls do nothing.
  void start(tk::WidgetsBinding* binding = nullptr);
  [[nodiscard]] bool started() const noexcept;
  [[nodiscard]] std::optional<ReplayMaskRules> rules() const;

  // The masks of the view as they are now (the whole view when the walk
  // fails; nothing without a view).
  [[nodiscard]] ReplayMaskList computeMasks() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace vorlix
