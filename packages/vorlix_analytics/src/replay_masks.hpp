#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {
class RenderObjectElement;
}  // namespace tk

namespace vorlix {

// What the SDK's session replay wants hidden, and whether it wants frames.
struct ReplayMaskRules {
  bool maskAllText = true;
  bool maskAllImages = true;
  bool captureFrames = false;

  // The answer of "replayMaskRules": null gives none; a missing or null key
  // reads as true, true and false; a key holding anything but a Boolean or
  // null, or an answer that is no map, gives none.
  static std::optional<ReplayMaskRules> fromMap(const tk::EncodableValue& answer);

  friend bool operator==(const ReplayMaskRules&, const ReplayMaskRules&) = default;
};

// Rectangles in logical units of the app's view, four numbers each: left,
// top, right, bottom, in the order the walk found them.
using ReplayMaskList = std::vector<double>;

// One rasterized view: premultiplied RGBA rows top to bottom, with the masks
// computed for it (logical units).
struct ReplayFrame {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  ReplayMaskList rects;
};

// The rectangles to hide in the laid-out tree under `root`, walked from the
// view's top-left corner and clipped to the view: every editable text field
// that is not read-only (without looking inside it); with `maskAllText`
// every paragraph and read-only field; with `maskAllImages` every image (an
// image node or a box painting an image). Only painted children are walked;
// each is clipped by its ancestors' paint clips and placed by their paint
// transforms. Neither merged nor deduplicated.
std::vector<tk::Rect> collectMaskRects(const tk::RenderObjectElement& root, tk::Size view,
                                       const ReplayMaskRules& rules);

// Four numbers per rectangle: left, top, right, bottom.
ReplayMaskList flattenMaskRects(const std::vector<tk::Rect>& rects);

}  // namespace vorlix
