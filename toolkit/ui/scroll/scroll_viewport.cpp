#include "toolkit/ui/scroll/scroll_viewport.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/proxy_widget.hpp"
#include "toolkit/ui/rendering/layout_helpers.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

namespace {

using layout::crossOf;
using layout::mainOf;
using layout::offsetOf;
using layout::sizeOf;

// Passes over a lazy window before it settles: each pass measures the items
// the previous one's estimates brought in.
constexpr int kMaxWindowPasses = 16;
// Items built at most in one window of a count-less list (a guard against
// builders that never end in unbounded space, or items without extent).
constexpr int kMaxCountlessWindow = 1000;
// Items measured per batch when a list is laid out up to an index between frames.
constexpr std::size_t kMeasureBatch = 32;

// The padding along and across the axis, in scroll order (a reversed view
// starts at its bottom or right edge).
struct ScrollFrame {
  Axis axis = Axis::vertical;
  bool reverse = false;
  double lead = 0;
  double trail = 0;
  double crossLead = 0;
  double crossTrail = 0;

  static ScrollFrame of(const ScrollViewportOptions& o) {
    const auto& p = o.padding;
    const bool vertical = o.axis == Axis::vertical;
    const double start = vertical ? p.top : p.left;
    const double end = vertical ? p.bottom : p.right;
    return {o.axis,
            o.reverse,
            o.reverse ? end : start,
            o.reverse ? start : end,
            vertical ? p.left : p.top,
            vertical ? p.right : p.bottom};
  }
  double crossPadding() const { return crossLead + crossTrail; }
  // Where a child that starts at `start` of the content goes in the viewport.
  Offset place(double start, double extent, double cross, double pixels, double viewport) const {
    double main = start - pixels;
    if (reverse) main = viewport - main - extent;
    return offsetOf(main, cross, axis);
  }
};

double minMainOf(const BoxConstraints& c, Axis a) { return a == Axis::vertical ? c.minHeight : c.minWidth; }
double maxMainOf(const BoxConstraints& c, Axis a) { return a == Axis::vertical ? c.maxHeight : c.maxWidth; }
double minCrossOf(const BoxConstraints& c, Axis a) { return a == Axis::vertical ? c.minWidth : c.minHeight; }
double maxCrossOf(const BoxConstraints& c, Axis a) { return a == Axis::vertical ? c.maxWidth : c.maxHeight; }

BoxConstraints axisConstraints(Axis a, double minMain, double maxMain, double minCross, double maxCross) {
  return a == Axis::vertical ? BoxConstraints{minCross, maxCross, minMain, maxMain}
                             : BoxConstraints{minMain, maxMain, minCross, maxCross};
}

WidgetPtr keyedByIndex(WidgetPtr item, int index) {
  if (!item || !item->key().isNull()) return item;
  return KeyedSubtree(ValueKey(index), std::move(item));
}

// What a lazy viewport keeps between layouts.
struct ViewportItemsState final : LayoutState {
  std::vector<double> extents;  // measured main-axis extents by index; negative until measured
  double measuredSum = 0;
  int measuredCount = 0;
  std::optional<int> end;            // the first index the builder had nothing for
  std::map<int, WidgetPtr> widgets;  // built (and keyed) items: the children's, and those being measured
  std::vector<int> shown;            // the children's indices, in order
  BoxConstraints itemConstraints;    // of the last layout, for measuring between frames
  double gridStride = 0;             // a grid's row extent plus spacing

  bool measured(int i) const { return i >= 0 && static_cast<std::size_t>(i) < extents.size() && extents[i] >= 0; }
  void record(int i, double extent) {
    if (static_cast<std::size_t>(i) >= extents.size()) extents.resize(static_cast<std::size_t>(i) + 1, -1);
    double& slot = extents[static_cast<std::size_t>(i)];
    if (slot < 0) {
      ++measuredCount;
      measuredSum += extent;
    } else {
      measuredSum += extent - slot;
    }
    slot = extent;
  }
  // The list got shorter: what lay beyond is forgotten.
  void truncate(int count) {
    if (static_cast<std::size_t>(count) >= extents.size()) return;
    extents.resize(static_cast<std::size_t>(std::max(0, count)));
    measuredSum = 0;
    measuredCount = 0;
    for (double e : extents) {
      if (e >= 0) {
        measuredSum += e;
        ++measuredCount;
      }
    }
  }
};

class ViewportElement;

// The items of one lazy viewport during a layout (or a measurement between
// frames): built on demand, keyed and cached; extents measured or estimated.
class ItemSource {
 public:
  ItemSource(ViewportElement& self, const ScrollViewportItems& items, ViewportItemsState& state,
             std::optional<double> fixed)
      : _self(self), _items(items), _state(state), _fixed(fixed) {
    if (_items.count) _state.truncate(*_items.count);
  }

  ViewportItemsState& state() const { return _state; }
  std::optional<double> fixed() const { return _fixed; }
  // The number of items as far as known; none while a count-less list has not ended.
  std::optional<int> count() const {
    if (_items.count && _state.end) return std::min(*_items.count, *_state.end);
    return _items.count ? _items.count : _state.end;
  }
  bool exists(int i) const {
    const auto n = count();
    return i >= 0 && (!n || i < *n);
  }
  // The item's widget, built once per build of the viewport; null past the end.
  WidgetPtr widget(int i);

  double average() const {
    const double estimate = std::max(1.0, _items.estimatedItemExtent);
    if (_state.measuredCount == 0) return estimate;
    const double avg = _state.measuredSum / _state.measuredCount;
    return avg > 0 ? avg : estimate;
  }
  double extent(int i) const {
    if (_fixed) return *_fixed;
    return _state.measured(i) ? _state.extents[static_cast<std::size_t>(i)] : average();
  }
  // The sum of the extents before item `i`.
  double before(int i) const {
    if (_fixed) return i * *_fixed;
    double sum = 0;
    for (int j = 0; j < i; ++j) sum += extent(j);
    return sum;
  }
  // All items' extents: measured plus estimated; infinite while the end is unknown.
  double total() const {
    const auto n = count();
    if (!n) return kInfinity;
    if (_fixed) return *n * *_fixed;
    int known = 0;
    double sum = 0;
    for (std::size_t j = 0; j < _state.extents.size() && static_cast<int>(j) < *n; ++j) {
      if (_state.extents[j] >= 0) {
        sum += _state.extents[j];
        ++known;
      }
    }
    return sum + (*n - known) * average();
  }

 private:
  ViewportElement& _self;
  const ScrollViewportItems& _items;
  ViewportItemsState& _state;
  std::optional<double> _fixed;
};

// The render elements of the viewport's children, in order (null for a child
// that shows nothing).
std::vector<RenderObjectElement*> childNodes(const RenderObjectElement& self) {
  std::vector<RenderObjectElement*> out;
  self.forEachChild([&](Element& e) { out.push_back(e.renderObject()); });
  return out;
}

// The viewport's element: follows its position (a move lays the viewport out
// again, nothing is built), builds its items as a LayoutBuilder does, and
// tells its position where an item is.
class ViewportElement final : public LayoutBuildingElement {
 public:
  using LayoutBuildingElement::LayoutBuildingElement;

  const ScrollViewport& viewport() const { return static_cast<const ScrollViewport&>(widget()); }
  double locate(int index);
  void setChildren(LayoutContext& context, ItemSource& source, const std::vector<int>& indices);

 protected:
  void mount(Element* parent) override {
    LayoutBuildingElement::mount(parent);
    attach();
  }
  void update(const WidgetPtr& newWidget) override {
    LayoutBuildingElement::update(newWidget);
    if (&viewport().position() != _attached || (viewport().items() != nullptr) != _locating) {
      detach();
      attach();
    }
  }
  void unmount() override {
    detach();
    LayoutBuildingElement::unmount();
  }

 private:
  void attach() {
    _attached = &viewport().position();
    _listener = _attached->addListener([this] { markNeedsLayout(); });
    _locating = viewport().items() != nullptr;
    if (_locating) _attached->setIndexLocator(this, [this](int index) { return locate(index); });
  }
  void detach() {
    if (_attached == nullptr) return;
    _attached->removeListener(_listener);
    _attached->clearIndexLocator(this);
    _attached = nullptr;
  }

  ScrollPosition* _attached = nullptr;
  ChangeNotifier::ListenerId _listener = 0;
  bool _locating = false;
};

WidgetPtr ItemSource::widget(int i) {
  if (!exists(i)) return nullptr;
  if (auto it = _state.widgets.find(i); it != _state.widgets.end()) return it->second;
  WidgetPtr built = keyedByIndex(_self.guardedBuild([&] { return _items.builder(_self, i); }), i);
  if (!built) {
    _state.end = i;
    _state.truncate(i);
    return nullptr;
  }
  _state.widgets.emplace(i, built);
  return built;
}

// Makes the children the items of `indices` (ascending), keeping the elements
// of those that stay.
void ViewportElement::setChildren(LayoutContext& context, ItemSource& source, const std::vector<int>& indices) {
  WidgetList widgets;
  widgets.reserve(indices.size());
  for (int i : indices) widgets.push_back(source.widget(i));
  std::erase(widgets, nullptr);
  context.rebuildChildren(widgets);
}

// The indices in either ascending list, ascending.
std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> out;
  out.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Lists and page views: items one after another from the first whose start is
// at or before the window's (offset − cache extent), until past its end
// (offset + viewport + cache extent). Unmeasured items count as the average of
// the measured ones, so each pass may bring in others: passes repeat until the
// window holds only measured items.
Size layoutList(ViewportElement& self, LayoutContext& context, const BoxConstraints& c) {
  const auto& w = self.viewport();
  const auto& o = w.options();
  const auto& items = *w.items();
  auto& position = w.position();
  auto& state = self.layoutState<ViewportItemsState>();
  const Axis axis = o.axis;
  ScrollFrame frame = ScrollFrame::of(o);

  const double maxMain = maxMainOf(c, axis);
  const double maxCross = maxCrossOf(c, axis);
  const bool mainBounded = std::isfinite(maxMain);
  const bool crossBounded = std::isfinite(maxCross);
  if (!mainBounded && !o.shrinkWrap) {
    context.pipeline().reportLayoutProblem(self,
                                           "a scroll view given unbounded space along its axis takes its "
                                           "content's extent (set shrinkWrap)");
  }
  const bool fits = !mainBounded || o.shrinkWrap;  // the viewport's extent follows the content

  std::optional<double> fixed = items.itemExtent;
  double cache = std::max(0.0, o.cacheExtent);
  if (items.pageFraction) {
    const double page = mainBounded ? maxMain * *items.pageFraction : 0;
    fixed = page;
    frame.lead = frame.trail = mainBounded ? (maxMain - page) / 2 : 0;
    cache = page;  // the neighbours stay built
  }
  const double cross = crossBounded ? std::max(0.0, maxCross - frame.crossPadding()) : kInfinity;
  state.itemConstraints =
      axisConstraints(axis, fixed ? *fixed : 0, fixed ? *fixed : kInfinity, crossBounded ? cross : 0, cross);
  ItemSource source(self, items, state, fixed);

  double viewport = mainBounded ? maxMain : 0;
  if (!fits) position.applyViewportDimension(viewport);

  std::vector<int> window;
  std::vector<int> laidOut;  // this layout, ascending
  double pixels = position.pixels();
  for (int pass = 0;; ++pass) {
    pixels = position.pixels();
    const double from = pixels - cache;
    const double to = pixels + (mainBounded ? maxMain : kInfinity) + cache;
    // The first item that ends after the window's start.
    int first = 0;
    double start = frame.lead;
    if (fixed) {
      first = *fixed > 0 ? std::max(0, static_cast<int>(std::floor((from - frame.lead) / *fixed))) : 0;
      if (const auto n = source.count()) first = std::min(first, *n);
      start = frame.lead + first * *fixed;
    } else {
      while (source.exists(first) && start + source.extent(first) <= from) start += source.extent(first++);
    }
    window.clear();
    for (int i = first; source.exists(i) && start < to; ++i) {
      if (!source.count() && static_cast<int>(window.size()) >= kMaxCountlessWindow) {
        context.pipeline().reportLayoutProblem(self, "a list without an item count has no end in its window");
        break;
      }
      if (!source.widget(i)) break;
      window.push_back(i);
      start += source.extent(i);
    }

    std::vector<int> fresh;
    std::set_difference(window.begin(), window.end(), laidOut.begin(), laidOut.end(), std::back_inserter(fresh));
    if (!fresh.empty()) {
      // Earlier children stay until the window settles, so none loses its state on the way.
      const auto all = unite(unite(state.shown, laidOut), window);
      std::vector<int> present;
      for (int i : all) {
        if (source.widget(i)) present.push_back(i);
      }
      self.setChildren(context, source, present);
      const auto nodes = childNodes(self);
      for (std::size_t k = 0; k < present.size() && k < nodes.size(); ++k) {
        if (!std::binary_search(fresh.begin(), fresh.end(), present[k]) || nodes[k] == nullptr) continue;
        const Size s = nodes[k]->layout(context.pipeline(), state.itemConstraints, true);
        if (!fixed) state.record(present[k], mainOf(s, axis));
      }
      laidOut = unite(laidOut, fresh);
    }

    const double content = frame.lead + source.total() + frame.trail;
    if (fits) viewport = std::clamp(content, minMainOf(c, axis), maxMain);
    position.applyViewportDimension(viewport);
    position.applyContentDimensions(0, std::max(0.0, content - viewport));
    if (fresh.empty() && position.pixels() == pixels) break;
    if (pass + 1 >= kMaxWindowPasses) {
      context.pipeline().reportLayoutProblem(self, "the list's window did not settle");
      break;
    }
  }
  pixels = position.pixels();

  // The children are the window's items, placed one after another.
  self.setChildren(context, source, window);
  state.shown = window;
  std::erase_if(state.widgets,
                [&](const auto& entry) { return !std::binary_search(window.begin(), window.end(), entry.first); });
  const auto nodes = childNodes(self);
  double start = window.empty() ? 0 : frame.lead + source.before(window.front());
  double crossExtent = 0;
  for (std::size_t k = 0; k < window.size() && k < nodes.size(); ++k) {
    if (nodes[k] == nullptr) continue;
    const Size s = nodes[k]->layout(context.pipeline(), state.itemConstraints, true);
    const double extent = fixed ? *fixed : mainOf(s, axis);
    nodes[k]->setOffset(frame.place(start, extent, frame.crossLead, pixels, viewport));
    start += extent;
    crossExtent = std::max(crossExtent, crossOf(s, axis));
  }
  const double crossSize = crossBounded ? maxCross : crossExtent + frame.crossPadding();
  return c.constrain(sizeOf(viewport, crossSize, axis));
}

// Grids: rows of a fixed extent, so the window is plain arithmetic.
Size layoutGrid(ViewportElement& self, LayoutContext& context, const BoxConstraints& c) {
  const auto& w = self.viewport();
  const auto& o = w.options();
  const auto& items = *w.items();
  const auto& g = *items.grid;
  auto& position = w.position();
  auto& state = self.layoutState<ViewportItemsState>();
  const Axis axis = o.axis;
  const ScrollFrame frame = ScrollFrame::of(o);

  const double maxMain = maxMainOf(c, axis);
  const double maxCross = maxCrossOf(c, axis);
  const bool mainBounded = std::isfinite(maxMain);
  if (!std::isfinite(maxCross)) {
    context.pipeline().reportLayoutProblem(self, "a grid needs bounded space across its axis");
  }
  if (!mainBounded && !o.shrinkWrap) {
    context.pipeline().reportLayoutProblem(self,
                                           "a scroll view given unbounded space along its axis takes its "
                                           "content's extent (set shrinkWrap)");
  }
  const bool fits = !mainBounded || o.shrinkWrap;
  const int perRow = std::max(1, g.crossAxisCount);
  const double cross = std::isfinite(maxCross) ? std::max(0.0, maxCross - frame.crossPadding()) : 0;
  const double cell = std::max(0.0, (cross - g.crossAxisSpacing * (perRow - 1)) / perRow);
  const double rowExtent =
      g.mainAxisExtent ? *g.mainAxisExtent : (g.childAspectRatio > 0 ? cell / g.childAspectRatio : cell);
  const double stride = rowExtent + g.mainAxisSpacing;
  state.gridStride = stride;
  state.itemConstraints = axisConstraints(axis, rowExtent, rowExtent, cell, cell);
  ItemSource source(self, items, state, stride);
  const int count = items.count.value_or(0);
  const int rows = (count + perRow - 1) / perRow;
  const double content = frame.lead + rows * rowExtent + std::max(0, rows - 1) * g.mainAxisSpacing + frame.trail;
  const double viewport = fits ? std::clamp(content, minMainOf(c, axis), maxMain) : maxMain;
  position.applyViewportDimension(viewport);
  position.applyContentDimensions(0, std::max(0.0, content - viewport));
  const double pixels = position.pixels();

  const double cache = std::max(0.0, o.cacheExtent);
  const double from = pixels - cache - frame.lead;
  const double to = pixels + viewport + cache - frame.lead;
  int firstRow = 0;
  int lastRow = rows;
  if (stride > 0) {
    firstRow = std::clamp(static_cast<int>(std::floor((from - rowExtent) / stride)) + 1, 0, rows);
    lastRow = std::clamp(static_cast<int>(std::ceil(to / stride)), firstRow, rows);
  }
  std::vector<int> window;
  for (int i = firstRow * perRow; i < std::min(count, lastRow * perRow); ++i) {
    if (source.widget(i)) window.push_back(i);  // an empty cell when the builder gives nothing
  }
  self.setChildren(context, source, window);
  state.shown = window;
  std::erase_if(state.widgets,
                [&](const auto& entry) { return !std::binary_search(window.begin(), window.end(), entry.first); });
  const auto nodes = childNodes(self);
  for (std::size_t k = 0; k < window.size() && k < nodes.size(); ++k) {
    if (nodes[k] == nullptr) continue;
    nodes[k]->layout(context.pipeline(), state.itemConstraints, true);
    const int row = window[k] / perRow;
    const int column = window[k] % perRow;
    nodes[k]->setOffset(frame.place(frame.lead + row * stride, rowExtent,
                                    frame.crossLead + column * (cell + g.crossAxisSpacing), pixels, viewport));
  }
  return c.constrain(sizeOf(viewport, std::isfinite(maxCross) ? maxCross : 0, axis));
}

// One child, as long as it wants along the axis, as wide as the viewport allows across.
Size layoutSingleChild(ViewportElement& self, LayoutContext& context, const BoxConstraints& c) {
  const auto& w = self.viewport();
  const auto& o = w.options();
  auto& position = w.position();
  const Axis axis = o.axis;
  const ScrollFrame frame = ScrollFrame::of(o);
  const double maxMain = maxMainOf(c, axis);
  const bool mainBounded = std::isfinite(maxMain);
  if (!mainBounded && !o.shrinkWrap) {
    context.pipeline().reportLayoutProblem(self,
                                           "a scroll view given unbounded space along its axis takes its "
                                           "content's extent (set shrinkWrap)");
  }
  const bool fits = !mainBounded || o.shrinkWrap;
  const double pad = frame.crossPadding();
  Size child;
  if (context.childCount() > 0) {
    child = context.layoutChild(0, axisConstraints(axis, 0, kInfinity, std::max(0.0, minCrossOf(c, axis) - pad),
                                                   std::max(0.0, maxCrossOf(c, axis) - pad)));
  }
  const double content = frame.lead + mainOf(child, axis) + frame.trail;
  const double viewport = fits ? std::clamp(content, minMainOf(c, axis), maxMain) : maxMain;
  position.applyViewportDimension(viewport);
  position.applyContentDimensions(0, std::max(0.0, content - viewport));
  if (context.childCount() > 0) {
    context.positionChild(0,
                          frame.place(frame.lead, mainOf(child, axis), frame.crossLead, position.pixels(), viewport));
  }
  return c.constrain(sizeOf(viewport, crossOf(child, axis) + pad, axis));
}

double ViewportElement::locate(int index) {
  const auto& w = viewport();
  const auto* items = w.items();
  if (items == nullptr) throw std::logic_error("this scroll view has no items by index");
  index = std::max(0, index) * std::max(1, items->slotsPerIndex);
  auto& state = layoutState<ViewportItemsState>();
  if (items->grid) return (index / std::max(1, items->grid->crossAxisCount)) * state.gridStride;
  if (items->pageFraction) return index * w.position().viewportDimension() * *items->pageFraction;
  ItemSource source(*this, *items, state, items->itemExtent);
  if (const auto n = source.count()) index = std::min(index, *n);
  if (items->itemExtent || !hasSize() || !isActive()) return source.before(index);

  // Lay out what was never measured before the item, a batch at a time, then
  // go back to the window's children; the next frame lays out again.
  std::vector<int> unknown;
  for (int i = 0; i < index && source.exists(i); ++i) {
    if (!state.measured(i)) unknown.push_back(i);
  }
  if (unknown.empty()) return source.before(index);
  auto& pipeline = binding().pipeline();
  LayoutContext context(*this, pipeline);
  const auto shown = state.shown;
  for (std::size_t at = 0; at < unknown.size(); at += kMeasureBatch) {
    std::vector<int> batch;
    for (std::size_t k = at; k < std::min(unknown.size(), at + kMeasureBatch); ++k) {
      if (source.widget(unknown[k])) batch.push_back(unknown[k]);
    }
    const auto all = unite(shown, batch);
    setChildren(context, source, all);
    const auto nodes = childNodes(*this);
    for (std::size_t k = 0; k < all.size() && k < nodes.size(); ++k) {
      if (nodes[k] == nullptr || !std::binary_search(batch.begin(), batch.end(), all[k])) continue;
      state.record(all[k], mainOf(nodes[k]->layout(pipeline, state.itemConstraints, true), w.options().axis));
    }
    if (batch.size() < std::min(kMeasureBatch, unknown.size() - at)) break;  // the list ended
  }
  setChildren(context, source, shown);
  std::erase_if(state.widgets,
                [&](const auto& entry) { return !std::binary_search(shown.begin(), shown.end(), entry.first); });
  markNeedsLayout();
  // The range grows with what was measured, so the jump is not clamped to an old estimate.
  const ScrollFrame frame = ScrollFrame::of(w.options());
  auto& position = w.position();
  const double content = frame.lead + source.total() + frame.trail;
  position.applyContentDimensions(0, std::max(0.0, content - position.viewportDimension()));
  if (const auto n = source.count()) index = std::min(index, *n);
  return source.before(index);
}

}  // namespace

ScrollViewport::ScrollViewport(ScrollViewportOptions options, ScrollPosition& position, WidgetPtr child)
    : _options(std::move(options)), _position(&position) {
  if (child) _child.push_back(std::move(child));
}

ScrollViewport::ScrollViewport(ScrollViewportOptions options, ScrollPosition& position, ScrollViewportItems items)
    : _options(std::move(options)), _position(&position), _items(std::move(items)) {}

void ScrollViewport::writeProps(Json& p) const {
  const auto& o = _options;
  p["axis"] = props::name(o.axis);
  if (!o.padding.isZero()) p["padding"] = props::insets(o.padding);
  if (o.reverse) p["reverse"] = true;
  if (o.shrinkWrap) p["shrinkWrap"] = true;
  if (!o.scrollable) p["scrollable"] = false;
  for (const auto& [k, v] : o.props.items()) p[k] = v;
}

bool ScrollViewport::sameRenderProps(const RenderObjectWidget& oldWidget) const {
  const auto& old = static_cast<const ScrollViewport&>(oldWidget);
  return _options == old._options && _position == old._position;
}

void ScrollViewport::describeHandlers(HandlerSet& set) const {
  ScrollPosition* p = _position;
  if (_options.scrollable) {
    const bool vertical = _options.axis == Axis::vertical;
    const std::string prefix = vertical ? "verticalDrag" : "horizontalDrag";
    // A reversed view moves its content with the finger the other way round.
    const double sign = _options.reverse ? -1 : 1;
    set.add(prefix + "Start", [p](const nlohmann::json&) { p->dragStart(); });
    set.add(prefix + "Update", [p, vertical, sign](const nlohmann::json& e) {
      p->dragUpdate(sign * e.value(vertical ? "dy" : "dx", 0.0));
    });
    set.add(prefix + "End",
            [p, vertical, sign](const nlohmann::json& e) { p->dragEnd(sign * e.value(vertical ? "vy" : "vx", 0.0)); });
    set.add(prefix + "Cancel", [p](const nlohmann::json&) { p->dragCancel(); });
  }
  set.add("scroll", [p](const nlohmann::json& e) { p->jumpTo(e.value("offset", 0.0)); });
}

Size ScrollViewport::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  auto& self = static_cast<ViewportElement&>(context.self());
  if (!_items) return layoutSingleChild(self, context, constraints);
  Size size;
  auto run = [&] {
    size = _items->grid ? layoutGrid(self, context, constraints) : layoutList(self, context, constraints);
  };
  if (self.buildIsStale()) {
    // A new view or a change of what its builder read: every item is built again.
    auto& state = self.layoutState<ViewportItemsState>();
    state.widgets.clear();
    state.end.reset();
    self.buildInLayout(run);
  } else {
    run();
  }
  return size;
}

double ScrollViewport::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const bool width = dimension == IntrinsicDimension::minWidth || dimension == IntrinsicDimension::maxWidth;
  const bool along = width == (_options.axis == Axis::horizontal);
  const auto& p = _options.padding;
  const double pad = width ? p.horizontal() : p.vertical();
  if (along && _items) {
    // Lazy content has no extent of its own until it is laid out.
    const auto n = _items->count;
    return _items->itemExtent && n ? *n * *_items->itemExtent + pad : pad;
  }
  const double across = std::max(0.0, extent - (width ? p.vertical() : p.horizontal()));
  return (context.childCount() > 0
              ? (along ? context.child(0, dimension, across) : context.maxOfChildren(dimension, across))
              : 0) +
         pad;
}

void ScrollViewport::paint(PaintContext& context) const {
  const Size s = context.size();
  context.pushClip(RRect{{0, 0, s.width, s.height}, {}});
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    const auto& child = context.child(i);
    // Items in the cache extent are built and laid out, not drawn.
    if (!paintsChild(context.self(), child)) continue;
    context.paintChild(i);
  }
  context.pop();
}

bool ScrollViewport::paintsChild(const RenderObjectElement& self, const RenderObjectElement& child) const {
  const Size s = self.size();
  const Offset at = child.offset();
  const Size size = child.size();
  return !(at.dx + size.width <= 0 || at.dy + size.height <= 0 || at.dx >= s.width || at.dy >= s.height);
}

bool ScrollViewport::hitTestSelf(const RenderObjectElement&, Offset) const { return _options.scrollable; }

std::unique_ptr<Element> ScrollViewport::createElement() const { return std::make_unique<ViewportElement>(nullptr); }

}  // namespace tk
