/*
 * Turns a laid-out tree into the rectangles session replay must hide, and reads the rules that
 * decide which. collectMaskRects starts a MaskWalk at the root with the whole view as clip; the
 * walk goes depth first, narrowing the clip and extending the transform on the way down, and
 * appends to one shared list. flattenMaskRects then lays that list out as plain numbers.
 */
#include "packages/vorlix_analytics/src/replay_masks.hpp"

#include <algorithm>

#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace vorlix {

namespace replay_masks_detail {

// Null or absent: the default; a Boolean: its value; anything else: unreadable.
std::optional<bool> flagAt(const tk::EncodableMap& map, const char* key, bool fallback, bool& readable) {
  // Clears `readable` only on a wrong type and never sets it, so one flag shared by several calls
  // stays false after a single bad key.
  const auto* value = map.find(key);
  if (value == nullptr || value->isNull()) return fallback;
  if (const auto* flag = value->getIf<bool>()) return *flag;
  readable = false;
  return std::nullopt;
}

std::optional<tk::Rect> intersect(const tk::Rect& a, const tk::Rect& b) {
  const double left = std::max(a.left, b.left);
  const double top = std::max(a.top, b.top);
  const double right = std::min(a.right(), b.right());
  const double bottom = std::min(a.bottom(), b.bottom());
  // Touching edges do not overlap: spans 0 to 50 and 50 to 80 give left 50 and right 50, hence
  // none. The negated form also turns a NaN edge into none.
  if (!(right > left) || !(bottom > top)) return std::nullopt;
  return tk::Rect{left, top, right - left, bottom - top};
}

class MaskWalk {
 public:
  MaskWalk(const ReplayMaskRules& rules, std::vector<tk::Rect>& out) : _rules(rules), _out(out) {}

  void walk(const tk::RenderObjectElement& node, const tk::Matrix& transform, const tk::Rect& clip) {
    const auto size = node.size();
    const auto visible = intersect(transform.mapRect({0, 0, size.width, size.height}), clip);
    const auto& widget = node.renderWidget();
    const auto* field = dynamic_cast<const tk::EditableText*>(&widget);
    if (field != nullptr && !field->options().field.readOnly) {
      // Masked whatever the rules say; its inner nodes add nothing.
      if (visible) _out.push_back(*visible);
      return;
    }
    // A read-only field gets this far and is masked like text. A node outside the clip adds
    // nothing, yet its children are still walked, since they may paint beyond its bounds.
    if (visible && masked(widget, field != nullptr)) _out.push_back(*visible);
    node.forEachRenderChild([&](tk::RenderObjectElement& child) {
      if (!widget.paintsChild(node, child)) return;
      tk::Rect childClip = clip;
      if (const auto paintClip = widget.childPaintClip(node, child)) {
        const auto clipped = intersect(clip, transform.mapRect(*paintClip));
        // Nothing below this child can show once the clip is empty, so the whole subtree is
        // skipped.
        if (!clipped) return;
        childClip = *clipped;
      }
      // The product maps the child's own coordinates straight to the view's, the space in which
      // the clip is kept.
      walk(child, transform * widget.childTransform(node, child), childClip);
    });
  }

 private:
  [[nodiscard]] bool masked(const tk::RenderObjectWidget& widget, bool readOnlyField) const {
    const auto kind = widget.kind();
    if (_rules.maskAllText && (readOnlyField || kind == "text")) return true;
    if (!_rules.maskAllImages) return false;
    if (kind == "image") return true;
    const auto* box = dynamic_cast<const tk::Box*>(&widget);
    return box != nullptr && box->options().image.has_value();
  }

  const ReplayMaskRules& _rules;
  std::vector<tk::Rect>& _out;
};

}  // namespace replay_masks_detail

std::vector<tk::Rect> collectMaskRects(const tk::RenderObjectElement& root, tk::Size view,
                                       const ReplayMaskRules& rules) {
  std::vector<tk::Rect> rects;
  replay_masks_detail::MaskWalk(rules, rects).walk(root, tk::Matrix{}, tk::Rect{0, 0, view.width, view.height});
  return rects;
}

ReplayMaskList flattenMaskRects(const std::vector<tk::Rect>& rects) {
  ReplayMaskList list;
  list.reserve(rects.size() * 4);
  for (const auto& r : rects) {
    list.push_back(r.left);
    list.push_back(r.top);
    list.push_back(r.right());
    list.push_back(r.bottom());
  }
  return list;
}

std::optional<ReplayMaskRules> ReplayMaskRules::fromMap(const tk::EncodableValue& answer) {
  const auto* map = answer.getIf<tk::EncodableMap>();
  if (map == nullptr) return std::nullopt;
  bool readable = true;
  const auto text = replay_masks_detail::flagAt(*map, "maskAllText", true, readable);
  const auto images = replay_masks_detail::flagAt(*map, "maskAllImages", true, readable);
  const auto frames = replay_masks_detail::flagAt(*map, "captureFrames", false, readable);
  if (!readable) return std::nullopt;
  // Each optional holds a value here, because flagAt returns none only when it also clears
  // `readable`.
  return ReplayMaskRules{.maskAllText = *text, .maskAllImages = *images, .captureFrames = *frames};
}

}  // namespace vorlix
