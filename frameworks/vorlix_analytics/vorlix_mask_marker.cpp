/*
 * Lays a flagged marker view over a declarative node, so that the masker, which reads flags from
 * views, can treat nodes the same way. One closure makes the marker and another updates a kept
 * one, and both have to set the flag.
 */
#include "frameworks/vorlix_analytics/vorlix_mask_marker.hpp"

#include <memory>
#include <utility>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"
#include "platform/uikit/ui_view_representable.hpp"

namespace vorlix::native {

tk::WidgetPtr VorlixMaskMarker::over(tk::WidgetPtr content) const {
  // Copied out so that the closures do not capture `this`: the marker object is a temporary in the
  // functions below.
  const auto flag = _flag;
  return ios::UIViewRepresentable(
      "VorlixMaskMarker",
      [flag] {
        auto view = std::make_shared<VorlixMaskMarkerView>();
        ReplayMasker::setReplayMaskFlag(*view, flag);
        return std::shared_ptr<ios::UIView>(std::move(view));
      },
      // A kept view takes the node's current flag.
      [flag](ios::UIView& view) { ReplayMasker::setReplayMaskFlag(view, flag); }, std::move(content));
}

tk::WidgetPtr vorlixMask(tk::WidgetPtr node) { return VorlixMaskMarker(VorlixMaskFlag::mask).over(std::move(node)); }

tk::WidgetPtr vorlixUnmask(tk::WidgetPtr node) {
  return VorlixMaskMarker(VorlixMaskFlag::unmask).over(std::move(node));
}

}  // namespace vorlix::native
