#pragma once

#include "frameworks/vorlix_analytics/vorlix_mask_marker_view.hpp"
#include "toolkit/ui/widget.hpp"

namespace vorlix::native {

// A declarative node's replay flag: wraps the node in a representable whose
// view, a flagged VorlixMaskMarkerView, lies over the node at its frame.
class VorlixMaskMarker {
 public:
  explicit VorlixMaskMarker(VorlixMaskFlag flag) : _flag(flag) {}

  [[nodiscard]] VorlixMaskFlag flag() const noexcept { return _flag; }
  // The representable standing for `content`, with the marker over it.
  [[nodiscard]] tk::WidgetPtr over(tk::WidgetPtr content) const;

 private:
  VorlixMaskFlag _flag;
};

}  // namespace vorlix::native
