/*
 * Drives a frame's layout and painting over the render tree and answers hit tests. flushLayout
 * lays out the root if needed, then the queued relayout boundaries; paint then records pictures
 * from the root down, reusing those of unchanged nodes. Recording also gathers the damage, the
 * view areas whose content changed, which paint hands over with the display list. Layout has to
 * come first, since recording reads the sizes and offsets it leaves.
 */
#include "toolkit/ui/rendering/render_pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "toolkit/base/logger.hpp"
#include "toolkit/text/fixed_advance_text_measurer.hpp"
#include "toolkit/text/text_measurer.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"

namespace tk {

namespace {

// How far a node's own drawing reaches past its box: shadows are moved and
// blurred (about three sigma, 1.5 blur radii), and what they leave must be damage too.
double shadowReach(const std::vector<DisplayItem>& items) {
  // An offset of (0, 4) with blur radius 10 and spread 2 gives 4 + 2 + 15 + 1 = 22. Items without
  // outer shadows give 0, and a non-finite reach is ignored.
  double reach = 0;
  const auto take = [&reach](Offset offset, double blurRadius, double spread) {
    const double r = std::max(std::abs(offset.dx), std::abs(offset.dy)) + std::max(0.0, spread) +
                     1.5 * std::max(0.0, blurRadius) + 1;
    if (std::isfinite(r)) reach = std::max(reach, r);
  };
  for (const DisplayItem& item : items) {
    if (const auto* text = std::get_if<DrawText>(&item)) {
      for (const Shadow& s : text->run.shadows) take(s.offset, s.blurRadius, 0);
    } else if (const auto* shadow = std::get_if<DrawShadow>(&item); shadow != nullptr && !shadow->inset) {
      take(shadow->offset, shadow->blurRadius, shadow->spreadRadius);
    }
  }
  return reach;
}

}  // namespace

// Fonts are the app's to install (the Pango measurer over its manifest); until
// then text measures without any, as tests want.
RenderPipeline::RenderPipeline() : _text(std::make_shared<FixedAdvanceTextMeasurer>()) {}
RenderPipeline::~RenderPipeline() {
  // A flag left set would make addRelayoutBoundary skip the node later, though it is in no list.
  for (auto* node : _dirty) node->_inDirtyList = false;
}

TextMeasurer& RenderPipeline::text() {
  if (!_text) throw std::logic_error("no text measurer installed");
  return *_text;
}

void RenderPipeline::setTextMeasurer(std::shared_ptr<TextMeasurer> measurer) { _text = std::move(measurer); }

const std::string* RenderPipeline::iconAsset(std::string_view name) {
  const std::string* asset = _icons.asset(name);
  // The insertion succeeds only the first time, so a missing name is logged once rather than on
  // each lookup. An empty set logs nothing.
  if (asset == nullptr && !_icons.empty() && _missingIcons.emplace(name).second) {
    Log::console("[icons] no icon named \"{}\" in the icon set", name);
  }
  return asset;
}

void RenderPipeline::addRelayoutBoundary(RenderObjectElement& node) {
  if (node._inDirtyList) return;
  node._inDirtyList = true;
  _dirty.push_back(&node);
}

// Removes the raw pointer from the queue; the flag spares the search when the node is not queued.
void RenderPipeline::forget(RenderObjectElement& node) {
  if (!node._inDirtyList) return;
  node._inDirtyList = false;
  std::erase(_dirty, &node);
}

void RenderPipeline::flushLayout(RenderObjectElement& root, Size view) {
  _stats = {};
  const auto constraints = BoxConstraints::tight(view);
  if (!root._laidOut || root._constraints != constraints || root._needsLayout) {
    root.layout(*this, constraints, false);
  }
  // Boundaries deeper down, shallowest first: laying one out may lay out (and
  // clean) the ones below it.
  while (!_dirty.empty()) {
    // Taken out as a batch because layout may queue further boundaries while this one is walked;
    // the outer loop picks those up.
    auto dirty = std::move(_dirty);
    _dirty.clear();
    std::sort(dirty.begin(), dirty.end(), [](auto* a, auto* b) { return a->depth() < b->depth(); });
    for (auto* node : dirty) {
      // Cleared before the layout, so that the node can be queued again during it.
      node->_inDirtyList = false;
      // Skips nodes that a shallower layout already cleaned, that left the tree, or that have
      // never been laid out and so have no constraints to reuse.
      if (node->_needsLayout && node->isActive() && node->_laidOut) {
        node->layout(*this, node->_constraints, node->_parentUsesSize);
      }
    }
  }
}

bool RenderPipeline::needsPaint(const RenderObjectElement& root) const {
  return root._needsPaint || root._needsCompose || !root._picture;
}

DisplayList RenderPipeline::paint(RenderObjectElement& root, Size view, double devicePixelRatio) {
  _damage.clear();
  if (!(view == _lastView)) {
    // A new view size repaints the root and damages the whole view, even where the nodes below
    // keep their pictures.
    root._needsPaint = true;
    _damage.push_back({0, 0, view.width, view.height});
    _lastView = view;
  }
  DisplayList list;
  list.size = view;
  list.devicePixelRatio = devicePixelRatio;
  list.items.push_back(DrawPicture{record(root, Matrix{}), {}});
  // Many small changes are cheaper to repaint as the one box around them than
  // to clip rectangle by rectangle.
  if (_damage.size() > kMaxDamageRects) {
    // Grows one box over the list: {0, 0, 10, 10} and {20, 5, 10, 10} become {0, 0, 30, 15}.
    Rect all = _damage.front();
    for (const auto& r : _damage) {
      const double l = std::min(all.left, r.left), t = std::min(all.top, r.top);
      const double rr = std::max(all.right(), r.right()), b = std::max(all.bottom(), r.bottom());
      all = {l, t, rr - l, b - t};
    }
    _damage.assign(1, all);
  }
  list.damage = std::move(_damage);
  _damage.clear();
  return list;
}

// Returns the cached picture when neither the node nor a descendant changed; `toView` then plays
// no part, as pictures are in the node's own coordinates.
std::shared_ptr<const Picture> RenderPipeline::record(RenderObjectElement& node, const Matrix& toView) {
  if (node._picture && !node._needsPaint && !node._needsCompose) return node._picture;
  // False when only a descendant changed: the picture is rebuilt because it embeds the children's
  // pictures, but this node's own area adds no damage.
  const bool own = node._needsPaint || !node._picture;
  PaintContext context(node, *this, toView);
  node.renderWidget().paint(context);
  auto picture = std::make_shared<Picture>(Picture{context.takeItems()});
  ++_stats.pictures;
  if (own) {
    const double reach = shadowReach(picture->items);
    const Rect now = toView.mapRect({-reach, -reach, node._size.width + 2 * reach, node._size.height + 2 * reach});
    // The old area is damaged as well as the new one, or a node that moved or shrank would leave
    // its former pixels behind.
    if (node._paintedRect.width > 0 || node._paintedRect.height > 0) _damage.push_back(node._paintedRect);
    _damage.push_back(now);
    node._paintedRect = now;
  }
  node._picture = std::move(picture);
  node._needsPaint = false;
  node._needsCompose = false;
  return node._picture;
}

HitTestResult RenderPipeline::hitTest(RenderObjectElement& root, Offset point) {
  HitTestResult result(*this);
  if (root._laidOut) root.renderWidget().hitTest(result, root, point);
  return result;
}

void RenderPipeline::reportLayoutProblem(const RenderObjectElement& node, const std::string& message) {
#ifndef NDEBUG
  // Keyed by node address and message, so a problem recurring on each layout is logged once, while
  // another node can still report the same text.
  const auto key = std::to_string(reinterpret_cast<std::uintptr_t>(&node)) + message;
  if (_reported.insert(key).second) Log::debug("[layout] {} ({}): {}", node.kind(), node.widget().typeName(), message);
#else
  (void)node;
  (void)message;
#endif
}

}  // namespace tk
