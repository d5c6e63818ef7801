#include "toolkit/ui/widgets/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/notification.hpp"
#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/proxy_widget.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

void ScrollViewport::writeProps(Json& p) const {
  p["axis"] = props::name(options().axis);
  for (const auto& [k, v] : options().props.items()) p[k] = v;
  if (!options().scrollable) p["scrollable"] = false;
}

void ScrollViewport::describeHandlers(HandlerSet& set) const {
  const auto& h = _handlers;
  if (options().scrollable) {
    const std::string prefix = options().axis == Axis::vertical ? "verticalDrag" : "horizontalDrag";
    const bool vertical = options().axis == Axis::vertical;
    set.add(prefix + "Start", [f = h.dragStart](const nlohmann::json&) {
      if (f) f();
    });
    set.add(prefix + "Update", [f = h.dragUpdate, vertical](const nlohmann::json& p) {
      if (f) f(p.value(vertical ? "dy" : "dx", 0.0));
    });
    set.add(prefix + "End", [f = h.dragEnd, vertical](const nlohmann::json& p) {
      if (f) f(p.value(vertical ? "vy" : "vx", 0.0));
    });
    set.add(prefix + "Cancel", [f = h.dragCancel](const nlohmann::json&) {
      if (f) f();
    });
  }
  set.add("scroll", [f = h.scrollTo](const nlohmann::json& p) {
    if (f) f(p.value("offset", 0.0));
  });
  set.add("metrics", [f = h.measured](const nlohmann::json& p) {
    if (f) f(p.value("viewport", 0.0), p.value("content", 0.0));
  });
}

namespace {

double leading(const EdgeInsets& e, Axis axis) { return axis == Axis::vertical ? e.top : e.left; }
double trailing(const EdgeInsets& e, Axis axis) { return axis == Axis::vertical ? e.bottom : e.right; }
double along(Size s, Axis axis) { return axis == Axis::vertical ? s.height : s.width; }
double across(Size s, Axis axis) { return axis == Axis::vertical ? s.width : s.height; }

WidgetPtr keyedByIndex(WidgetPtr item, int index) {
  if (!item) return nullptr;
  if (!item->key().isNull()) return item;
  return KeyedSubtree(ValueKey(index), std::move(item));
}

// What a scroll view shows for a position: its node's properties and children.
struct Layout {
  Json props = Json::object();
  WidgetList children;
  double contentExtent = 0;  // estimated, padding included
};

// The state shared by every scroll view: its position, the controller it is
// attached to, the notifications it sends from its place in the tree.
template <class W>
class ScrollableState : public State<W> {
 protected:
  virtual std::unique_ptr<ScrollPosition> createPosition() = 0;
  virtual ScrollController* externalController() const = 0;
  virtual Axis axis() const = 0;
  virtual bool scrollable() const = 0;
  virtual std::string_view kind() const = 0;
  virtual Layout layout(BuildContext& context, ScrollPosition& position) = 0;
  virtual void positionChanged() {}

  void initState() override {
    _position = createPosition();
    _position->onNotification = [this](const ScrollNotification& n) {
      if (this->mounted()) n.dispatch(this->context());
    };
    _listener = _position->addListener([this] {
      positionChanged();
      if (!_building && this->mounted()) this->setState();
    });
    attach();
  }

  void didUpdateWidget(const W&) override {
    if (externalController() != _attached) {
      detach();
      attach();
    }
  }

  void dispose() override {
    detach();
    _position->removeListener(_listener);
    _position->onNotification = nullptr;
    _position->dispose();
  }

  WidgetPtr build(BuildContext& context) override {
    _building = true;
    auto& position = *_position;
    if (!_viewportMeasured) position.applyViewportDimension(along(MediaQuery::sizeOf(context), axis()));
    Layout l = layout(context, position);
    if (!position.hasMeasuredContent()) {
      position.applyContentDimensions(0, std::max(0.0, l.contentExtent - position.viewportDimension()));
    }
    _building = false;
    l.props["offset"] = props::number(position.pixels());
    ScrollViewportHandlers handlers{
        [this] { _position->dragStart(); },
        [this](double d) { _position->dragUpdate(d); },
        [this](double v) { _position->dragEnd(v); },
        [this] { _position->dragCancel(); },
        [this](double offset) { _position->jumpTo(offset); },
        [this](double viewport, double content) {
          _viewportMeasured = true;
          _position->applyViewportDimension(viewport);
          _position->applyContentDimensions(0, std::max(0.0, content - viewport), true);
        },
    };
    return ScrollViewport({std::string(kind()), axis(), scrollable(), std::move(l.props)}, std::move(handlers),
                          std::move(l.children));
  }

  ScrollPosition& position() { return *_position; }

 private:
  void attach() {
    _attached = externalController();
    if (_attached != nullptr) _attached->attach(*_position);
  }
  void detach() {
    if (_attached != nullptr) _attached->detach(*_position);
    _attached = nullptr;
  }

  std::unique_ptr<ScrollPosition> _position;
  ScrollController* _attached = nullptr;
  ChangeNotifier::ListenerId _listener = 0;
  bool _building = false;
  bool _viewportMeasured = false;
};

// The window of items to build: those within the viewport and the cache extent.
std::pair<int, int> window(const ScrollPosition& p, double extent, double before, double cache, std::optional<int> count) {
  if (extent <= 0) return {0, count.value_or(0)};
  const double start = p.pixels() - cache - before;
  const double end = p.pixels() + p.viewportDimension() + cache - before;
  int first = std::max(0, static_cast<int>(std::floor(start / extent)));
  int last = std::max(first, static_cast<int>(std::ceil(end / extent)));
  if (count) {
    last = std::min(last, *count);
    first = std::min(first, last);
  }
  return {first, last};
}

template <class W>
class ScrollViewState : public ScrollableState<W> {
 protected:
  const ScrollViewOptions& o() const { return this->widget().options(); }
  std::unique_ptr<ScrollPosition> createPosition() override {
    const double initial = o().controller != nullptr ? o().controller->initialScrollOffset() : 0.0;
    return std::make_unique<ScrollPosition>(o().scrollDirection, initial, *this);
  }
  ScrollController* externalController() const override { return o().controller; }
  Axis axis() const override { return o().scrollDirection; }
  bool scrollable() const override { return o().scrollable; }
  void common(Layout& l) const {
    if (!o().padding.isZero()) l.props["padding"] = props::insets(o().padding);
    if (o().reverse) l.props["reverse"] = true;
    if (o().shrinkWrap) l.props["shrinkWrap"] = true;
  }
};

class SingleChildScrollViewState final : public ScrollViewState<SingleChildScrollView> {
 protected:
  std::string_view kind() const override { return "scrollView"; }
  Layout layout(BuildContext&, ScrollPosition& p) override {
    Layout l;
    common(l);
    if (widget().child()) l.children.push_back(widget().child());
    // The content's extent is the host's to measure; until then it fits.
    l.contentExtent = p.viewportDimension();
    return l;
  }
};

class ListViewState final : public ScrollViewState<ListView> {
 protected:
  std::string_view kind() const override { return "list"; }
  Layout layout(BuildContext& context, ScrollPosition& p) override {
    Layout l;
    common(l);
    const auto count = widget().itemCount();
    const double extent = o().itemExtent.value_or(o().estimatedItemExtent);
    const double before = leading(o().padding, o().scrollDirection);
    const auto [first, last] = window(p, extent, before, o().cacheExtent, count);
    for (int i = first; i < last; ++i) {
      if (auto item = keyedByIndex(widget().item(context, i), i)) l.children.push_back(std::move(item));
    }
    if (count) l.props["itemCount"] = *count;
    l.props["firstIndex"] = first;
    if (o().itemExtent) l.props["itemExtent"] = props::number(*o().itemExtent);
    l.contentExtent = count ? before + *count * extent + trailing(o().padding, o().scrollDirection) : kInfinity;
    return l;
  }
};

class GridViewState final : public ScrollViewState<GridView> {
 protected:
  std::string_view kind() const override { return "grid"; }
  Layout layout(BuildContext& context, ScrollPosition& p) override {
    Layout l;
    common(l);
    const auto& g = widget().layout();
    const int perRow = std::max(1, g.crossAxisCount);
    const Axis axis = o().scrollDirection;
    const double cross = across(MediaQuery::sizeOf(context), axis) - (axis == Axis::vertical
                                                                           ? o().padding.horizontal()
                                                                           : o().padding.vertical());
    const double cell = (cross - g.crossAxisSpacing * (perRow - 1)) / perRow;
    const double rowExtent = g.mainAxisExtent ? *g.mainAxisExtent : cell / std::max(1e-9, g.childAspectRatio);
    const int rows = (widget().itemCount() + perRow - 1) / perRow;
    const double before = leading(o().padding, axis);
    const auto [firstRow, lastRow] = window(p, rowExtent + g.mainAxisSpacing, before, o().cacheExtent, rows);
    const int first = firstRow * perRow;
    const int last = std::min(widget().itemCount(), lastRow * perRow);
    for (int i = first; i < last; ++i) {
      if (auto item = keyedByIndex(widget().item(context, i), i)) l.children.push_back(std::move(item));
    }
    l.props["crossAxisCount"] = perRow;
    if (g.mainAxisSpacing != 0) l.props["mainAxisSpacing"] = props::number(g.mainAxisSpacing);
    if (g.crossAxisSpacing != 0) l.props["crossAxisSpacing"] = props::number(g.crossAxisSpacing);
    if (g.mainAxisExtent) {
      l.props["mainAxisExtent"] = props::number(*g.mainAxisExtent);
    } else {
      l.props["childAspectRatio"] = props::number(g.childAspectRatio);
    }
    l.props["itemCount"] = widget().itemCount();
    l.props["firstIndex"] = first;
    l.contentExtent = before + rows * rowExtent + std::max(0, rows - 1) * g.mainAxisSpacing +
                      trailing(o().padding, axis);
    return l;
  }
};

class PageViewState final : public ScrollableState<PageView> {
 protected:
  void initState() override {
    if (widget().options().controller == nullptr) _own = std::make_unique<PageController>();
    ScrollableState<PageView>::initState();
  }
  void didUpdateWidget(const PageView& old) override {
    if (widget().options().controller == nullptr && !_own) _own = std::make_unique<PageController>();
    ScrollableState<PageView>::didUpdateWidget(old);
  }
  PageController& controller() const {
    return widget().options().controller != nullptr ? *widget().options().controller : *_own;
  }
  std::unique_ptr<ScrollPosition> createPosition() override {
    _lastPage = controller().initialPage();
    return std::make_unique<PagePosition>(widget().options().scrollDirection, controller().initialPage(),
                                          controller().viewportFraction(), *this);
  }
  ScrollController* externalController() const override { return &controller(); }
  Axis axis() const override { return widget().options().scrollDirection; }
  bool scrollable() const override { return widget().options().scrollable; }
  std::string_view kind() const override { return "pageView"; }

  Layout layout(BuildContext& context, ScrollPosition& base) override {
    auto& p = static_cast<PagePosition&>(base);
    const double pageExtent = p.pageExtent();
    if (!_placed && pageExtent > 0) {
      _placed = true;
      p.applyContentDimensions(0, std::max(0.0, (widget().itemCount() - 1) * pageExtent));
      p.correctPixels(p.pixelsOfPage(controller().initialPage()));
    }
    Layout l;
    const double page = p.page();
    const int first = std::max(0, static_cast<int>(std::floor(page)) - 1);
    const int last = std::min(widget().itemCount(), static_cast<int>(std::ceil(page)) + 2);
    for (int i = first; i < last; ++i) {
      if (auto item = keyedByIndex(widget().item(context, i), i)) l.children.push_back(std::move(item));
    }
    l.props["viewportFraction"] = props::number(p.viewportFraction());
    l.props["page"] = props::number(std::round(page * 1000) / 1000);
    l.props["itemCount"] = widget().itemCount();
    l.props["firstIndex"] = first;
    l.contentExtent = widget().itemCount() * pageExtent + (p.viewportDimension() - pageExtent);
    return l;
  }

  void positionChanged() override {
    if (!_placed) return;
    const int page = static_cast<int>(std::lround(static_cast<PagePosition&>(position()).page()));
    if (page != _lastPage) {
      _lastPage = page;
      if (widget().options().onPageChanged) widget().options().onPageChanged(page);
    }
  }

 private:
  std::unique_ptr<PageController> _own;
  int _lastPage = 0;
  bool _placed = false;
};

// The node of a refresh indicator: its child, and the spinner while refreshing.
struct RefreshData {
  bool refreshing = false;
  double pulled = 0;
  std::optional<Color> color;
  std::optional<Color> backgroundColor;
  friend bool operator==(const RefreshData&, const RefreshData&) = default;
};

class RefreshNode final : public Primitive<RefreshNode, RefreshData> {
 public:
  RefreshNode(RefreshData data, WidgetPtr child) : Primitive(data, std::move(child)) {}
  std::string_view kind() const override { return "refreshIndicator"; }
  void writeProps(Json& p) const override {
    p["refreshing"] = options().refreshing;
    if (options().pulled > 0) p["pulled"] = props::number(std::min(1.0, options().pulled));
    if (options().color) p["color"] = props::color(*options().color);
    if (options().backgroundColor) p["backgroundColor"] = props::color(*options().backgroundColor);
  }
};

class RefreshIndicatorState final : public State<RefreshIndicator> {
 protected:
  WidgetPtr build(BuildContext&) override {
    const auto& o = widget().options();
    return RefreshNode({_refreshing, o.triggerDistance > 0 ? _pulled / o.triggerDistance : 0, o.color,
                        o.backgroundColor},
                       NotificationListener<ScrollNotification>(
                           [this](const ScrollNotification& n) {
                             handle(n);
                             return false;
                           },
                           widget().child()));
  }

 private:
  void handle(const ScrollNotification& n) {
    if (!n.byUser || _refreshing) return;
    if (const auto* over = dynamic_cast<const OverscrollNotification*>(&n)) {
      if (over->overscroll < 0 && n.metrics.pixels <= n.metrics.minScrollExtent) {
        setState([&] { _pulled += -over->overscroll; });
      }
    } else if (const auto* update = dynamic_cast<const ScrollUpdateNotification*>(&n)) {
      if (update->scrollDelta > 0 && _pulled > 0) setState([&] { _pulled = 0; });
    } else if (dynamic_cast<const ScrollEndNotification*>(&n) != nullptr) {
      const bool armed = _pulled >= widget().options().triggerDistance;
      setState([&] { _pulled = 0; });
      if (armed) refresh();
    }
  }

  void refresh() {
    if (!widget().options().onRefresh) return;
    setState([&] { _refreshing = true; });
    auto done = widget().options().onRefresh();
    std::weak_ptr<StateBase> weak = weak_from_this();
    done.onComplete([weak, done] {
      if (done.hasError()) {
        try {
          done.get();
        } catch (...) {
          if (auto* b = WidgetsBinding::instanceOrNull()) b->reportError(std::current_exception());
        }
      }
      auto self = std::static_pointer_cast<RefreshIndicatorState>(weak.lock());
      if (self && self->mounted()) self->setState([&] { self->_refreshing = false; });
    });
  }

  bool _refreshing = false;
  double _pulled = 0;
};

}  // namespace

std::shared_ptr<StateBase> SingleChildScrollView::createState() const {
  return std::make_shared<SingleChildScrollViewState>();
}

ListView::ListView(ScrollViewOptions options, WidgetList children)
    : _options(std::move(options)), _count(static_cast<int>(children.size())), _children(std::move(children)) {}

ListView ListView::builder(ScrollViewOptions options, std::optional<int> itemCount, IndexedWidgetBuilder itemBuilder) {
  ListView v;
  v._options = std::move(options);
  v._count = itemCount;
  v._builder = std::move(itemBuilder);
  return v;
}

ListView ListView::separated(ScrollViewOptions options, int itemCount, IndexedWidgetBuilder itemBuilder,
                             IndexedWidgetBuilder separatorBuilder) {
  return builder(std::move(options), std::max(0, itemCount * 2 - 1),
                 [item = std::move(itemBuilder), separator = std::move(separatorBuilder)](BuildContext& c, int i) {
                   return i % 2 == 0 ? item(c, i / 2) : separator(c, i / 2);
                 });
}

WidgetPtr ListView::item(BuildContext& context, int index) const {
  if (_builder) return _builder(context, index);
  return index >= 0 && static_cast<std::size_t>(index) < _children.size() ? _children[static_cast<std::size_t>(index)]
                                                                            : nullptr;
}

std::shared_ptr<StateBase> ListView::createState() const { return std::make_shared<ListViewState>(); }

GridView::GridView(ScrollViewOptions options, GridLayout layout, WidgetList children)
    : _options(std::move(options)),
      _layout(layout),
      _count(static_cast<int>(children.size())),
      _children(std::move(children)) {}

GridView GridView::builder(ScrollViewOptions options, GridLayout layout, int itemCount,
                           IndexedWidgetBuilder itemBuilder) {
  GridView v;
  v._options = std::move(options);
  v._layout = layout;
  v._count = itemCount;
  v._builder = std::move(itemBuilder);
  return v;
}

WidgetPtr GridView::item(BuildContext& context, int index) const {
  if (_builder) return _builder(context, index);
  return index >= 0 && static_cast<std::size_t>(index) < _children.size() ? _children[static_cast<std::size_t>(index)]
                                                                            : nullptr;
}

std::shared_ptr<StateBase> GridView::createState() const { return std::make_shared<GridViewState>(); }

PageView::PageView(PageViewOptions options, WidgetList children)
    : _options(std::move(options)), _count(static_cast<int>(children.size())), _children(std::move(children)) {}

PageView PageView::builder(PageViewOptions options, int itemCount, IndexedWidgetBuilder itemBuilder) {
  PageView v;
  v._options = std::move(options);
  v._count = itemCount;
  v._builder = std::move(itemBuilder);
  return v;
}

WidgetPtr PageView::item(BuildContext& context, int index) const {
  if (_builder) return _builder(context, index);
  return index >= 0 && static_cast<std::size_t>(index) < _children.size() ? _children[static_cast<std::size_t>(index)]
                                                                            : nullptr;
}

std::shared_ptr<StateBase> PageView::createState() const { return std::make_shared<PageViewState>(); }

std::shared_ptr<StateBase> RefreshIndicator::createState() const { return std::make_shared<RefreshIndicatorState>(); }

}  // namespace tk
