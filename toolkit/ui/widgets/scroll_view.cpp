/*
 * Holds the state behind the scroll views and the pull-to-refresh wrapper. A shared base state
 * creates a scroll position, ties it to a controller and on each build passes it to a subclass,
 * which describes the viewport: its kind, its props and how to get an item by index. Items come
 * from a stored child list or from a builder function. Scroll notifications leave the position
 * through the state's context; the refresh state listens for them around its child and adds up
 * overscroll into a pull.
 */
#include "toolkit/ui/widgets/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/notification.hpp"
#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/scroll/scroll_viewport.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

namespace {

// The state shared by every scroll view: its position, the controller it is
// attached to, the notifications it sends from its place in the tree. It
// builds the viewport once per change of the view's widget; the position's
// moves only lay the viewport out again.
template <class W>
class ScrollableState : public State<W> {
 protected:
  // Called once, from initState; the position made here then serves until dispose, across all
  // updates of the widget.
  virtual std::unique_ptr<ScrollPosition> createPosition() = 0;
  // May return null, in which case the position works without a controller.
  virtual ScrollController* externalController() const = 0;
  virtual WidgetPtr viewport(BuildContext& context, ScrollPosition& position) = 0;
  virtual void positionChanged() {}

  void initState() override {
    _position = createPosition();
    // The callback captures a bare `this` and needs a mounted context, hence the check here and
    // the reset in dispose.
    _position->onNotification = [this](const ScrollNotification& n) {
      if (this->mounted()) n.dispatch(this->context());
    };
    _listener = _position->addListener([this] { positionChanged(); });
    attach();
  }

  void didUpdateWidget(const W&) override {
    // Compares with the controller really attached, so a rebuild that names the same one keeps its
    // attachment.
    if (externalController() != _attached) {
      detach();
      attach();
    }
  }

  // The order matters: the controller lets go of the position while it is still alive, then the
  // callbacks into this state are cut, and only then is the position disposed.
  void dispose() override {
    detach();
    _position->removeListener(_listener);
    _position->onNotification = nullptr;
    _position->dispose();
  }

  WidgetPtr build(BuildContext& context) override { return viewport(context, *_position); }

  ScrollPosition& position() { return *_position; }

 private:
  void attach() {
    // Remembered so that detach reaches this controller even after the widget has come to name
    // another.
    _attached = externalController();
    if (_attached != nullptr) _attached->attach(*_position);
  }
  // Calls the old controller through a plain pointer, so its owner must keep it alive until the
  // state has switched or been disposed.
  void detach() {
    if (_attached != nullptr) _attached->detach(*_position);
    _attached = nullptr;
  }

  std::unique_ptr<ScrollPosition> _position;
  ScrollController* _attached = nullptr;
  ChangeNotifier::ListenerId _listener = 0;
};

template <class W>
class ScrollViewState : public ScrollableState<W> {
 protected:
  const ScrollViewOptions& o() const { return this->widget().options(); }
  std::unique_ptr<ScrollPosition> createPosition() override {
    // The controller's initial offset is read here only, when the position is created; without a
    // controller the view starts at 0.
    const double initial = o().controller != nullptr ? o().controller->initialScrollOffset() : 0.0;
    return std::make_unique<ScrollPosition>(o().scrollDirection, initial, *this);
  }
  ScrollController* externalController() const override { return o().controller; }
  ScrollViewportOptions viewportOptions(std::string kind, Json extra = Json::object()) const {
    // The values are matched to the viewport's options by position, so their order must follow
    // that struct's fields.
    return {std::move(kind), o().scrollDirection, o().scrollable, o().padding, o().reverse, o().shrinkWrap,
            o().cacheExtent, std::move(extra)};
  }
};

class SingleChildScrollViewState final : public ScrollViewState<SingleChildScrollView> {
 protected:
  WidgetPtr viewport(BuildContext&, ScrollPosition& p) override {
    return ScrollViewport(viewportOptions("scrollView"), p, widget().child());
  }
};

class ListViewState final : public ScrollViewState<ListView> {
 protected:
  WidgetPtr viewport(BuildContext& context, ScrollPosition& p) override {
    Json extra = Json::object();
    // A list of unknown length has no "itemCount" prop at all, rather than a placeholder number.
    if (const auto count = widget().itemCount()) extra["itemCount"] = *count;
    if (o().itemExtent) extra["itemExtent"] = props::number(*o().itemExtent);
    // The builder holds the list's widget: the viewport may build between this view's builds.
    ScrollViewportItems items{
        .count = widget().itemCount(),
        .builder = [list = context.element().widgetPtr()](BuildContext& c, int i) {
          return static_cast<const ListView&>(*list).item(c, i);
        },
        .itemExtent = o().itemExtent,
        .estimatedItemExtent = o().estimatedItemExtent,
        .slotsPerIndex = widget().separated() ? 2 : 1,
    };
    return ScrollViewport(viewportOptions("list", std::move(extra)), p, std::move(items));
  }
};

class GridViewState final : public ScrollViewState<GridView> {
 protected:
  WidgetPtr viewport(BuildContext& context, ScrollPosition& p) override {
    const auto& g = widget().layout();
    Json extra = Json::object();
    // The reported count is at least 1, so a layout asking for 0 is reported as 1; the layout
    // itself is passed on as given.
    extra["crossAxisCount"] = std::max(1, g.crossAxisCount);
    if (g.mainAxisSpacing != 0) extra["mainAxisSpacing"] = props::number(g.mainAxisSpacing);
    if (g.crossAxisSpacing != 0) extra["crossAxisSpacing"] = props::number(g.crossAxisSpacing);
    // Only one of the two props is written: a fixed extent takes the place of the ratio.
    if (g.mainAxisExtent) {
      extra["mainAxisExtent"] = props::number(*g.mainAxisExtent);
    } else {
      extra["childAspectRatio"] = props::number(g.childAspectRatio);
    }
    extra["itemCount"] = widget().itemCount();
    ScrollViewportItems items{
        .count = widget().itemCount(),
        .builder = [grid = context.element().widgetPtr()](BuildContext& c, int i) {
          return static_cast<const GridView&>(*grid).item(c, i);
        },
        .grid = g,
    };
    return ScrollViewport(viewportOptions("grid", std::move(extra)), p, std::move(items));
  }
};

class PageViewState final : public ScrollableState<PageView> {
 protected:
  void initState() override {
    // Must come before the base's initState, which creates the position and attaches the
    // controller, both through controller().
    if (widget().options().controller == nullptr) _own = std::make_unique<PageController>();
    ScrollableState<PageView>::initState();
  }
  void didUpdateWidget(const PageView& old) override {
    // Covers an update that drops the caller's controller. Once made, the own controller is kept
    // and used again if the caller's goes away later.
    if (widget().options().controller == nullptr && !_own) _own = std::make_unique<PageController>();
    ScrollableState<PageView>::didUpdateWidget(old);
  }
  // Relies on initState and didUpdateWidget having filled _own whenever the options name no
  // controller.
  PageController& controller() const {
    return widget().options().controller != nullptr ? *widget().options().controller : *_own;
  }
  std::unique_ptr<ScrollPosition> createPosition() override {
    // Starting from the initial page keeps onPageChanged from firing for the page the view opens
    // on.
    _lastPage = controller().initialPage();
    return std::make_unique<PagePosition>(widget().options().scrollDirection, controller().initialPage(),
                                          controller().viewportFraction(), *this);
  }
  ScrollController* externalController() const override { return &controller(); }

  WidgetPtr viewport(BuildContext& context, ScrollPosition& base) override {
    // The cast holds because createPosition makes nothing but a PagePosition.
    auto& p = static_cast<PagePosition&>(base);
    Json extra = Json::object();
    extra["viewportFraction"] = props::number(p.viewportFraction());
    extra["itemCount"] = widget().itemCount();
    ScrollViewportItems items{
        .count = widget().itemCount(),
        .builder = [pages = context.element().widgetPtr()](BuildContext& c, int i) {
          return static_cast<const PageView&>(*pages).item(c, i);
        },
        .pageFraction = p.viewportFraction(),
    };
    const auto& o = widget().options();
    return ScrollViewport(
        {.kind = "pageView", .axis = o.scrollDirection, .scrollable = o.scrollable, .props = std::move(extra)}, p,
        std::move(items));
  }

  void positionChanged() override {
    auto& p = static_cast<PagePosition&>(position());
    if (p.viewportDimension() <= 0) return;  // not laid out yet: still on the initial page
    // The nearest page changes at the halfway point: moving from page 0, 0.4 still rounds to 0 and
    // 0.5 already to 1.
    const int page = static_cast<int>(std::lround(p.page()));
    if (page != _lastPage) {
      // Stored before the callback runs, so a callback that moves the position again is compared
      // with the new page.
      _lastPage = page;
      if (widget().options().onPageChanged) widget().options().onPageChanged(page);
    }
  }

 private:
  std::unique_ptr<PageController> _own;
  int _lastPage = 0;
};

// The node of a refresh indicator: its child, and the spinner while refreshing.
struct RefreshData {
  bool refreshing = false;
  // The pull as a share of the trigger distance, so 1 means far enough; it may go beyond 1.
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
    // A pull of 150 against a distance of 100 arrives as 1.5 and is written as 1; no pull writes
    // no prop.
    if (options().pulled > 0) p["pulled"] = props::number(std::min(1.0, options().pulled));
    if (options().color) p["color"] = props::color(*options().color);
    if (options().backgroundColor) p["backgroundColor"] = props::color(*options().backgroundColor);
  }
};

class RefreshIndicatorState final : public State<RefreshIndicator> {
 protected:
  WidgetPtr build(BuildContext&) override {
    const auto& o = widget().options();
    // A pull of 40 against a distance of 100 gives 0.4. A distance of zero or less gives 0 instead
    // of dividing by it.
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
    // Scrolling not done by the user never counts as a pull, and ignoring everything during a
    // refresh prevents a second one from starting.
    if (!n.byUser || _refreshing) return;
    if (const auto* over = dynamic_cast<const OverscrollNotification*>(&n)) {
      if (over->overscroll < 0 && n.metrics.pixels <= n.metrics.minScrollExtent) {
        // Overscroll at the start is negative and arrives in pieces: -30 and then -20 make a pull
        // of 50.
        setState([&] { _pulled += -over->overscroll; });
      }
    } else if (const auto* update = dynamic_cast<const ScrollUpdateNotification*>(&n)) {
      // Moving forward into the content again cancels the pull gathered so far.
      if (update->scrollDelta > 0 && _pulled > 0) setState([&] { _pulled = 0; });
    } else if (dynamic_cast<const ScrollEndNotification*>(&n) != nullptr) {
      // Read before the reset on the next line, which would otherwise wipe the distance being
      // tested.
      const bool armed = _pulled >= widget().options().triggerDistance;
      setState([&] { _pulled = 0; });
      if (armed) refresh();
    }
  }

  void refresh() {
    if (!widget().options().onRefresh) return;
    // Set before onRefresh is called, so a future that is already complete still ends with the
    // flag cleared.
    setState([&] { _refreshing = true; });
    auto done = widget().options().onRefresh();
    // The future may outlive this widget; a weak pointer lets the state go in the meantime.
    std::weak_ptr<StateBase> weak = weak_from_this();
    done.onComplete([weak, done] {
      // A failure is rethrown by get() just to obtain the exception for reporting. It does not
      // leave this callback, so the spinner is cleared after an error as well.
      if (done.hasError()) {
        try {
          done.get();
        } catch (...) {
          if (auto* b = WidgetsBinding::instanceOrNull()) b->reportError(std::current_exception());
        }
      }
      auto self = std::static_pointer_cast<RefreshIndicatorState>(weak.lock());
      // The lock gives null once the state is destroyed, and a state that still exists may already
      // be unmounted.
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

// The count is taken before the children are moved away because _count is declared ahead of
// _children; swapping those members would break it.
ListView::ListView(ScrollViewOptions options, WidgetList children)
    : _options(std::move(options)), _count(static_cast<int>(children.size())), _children(std::move(children)) {}

ListView ListView::builder(ScrollViewOptions options, std::optional<int> itemCount, IndexedWidgetBuilder itemBuilder) {
  ListView v;
  v._options = std::move(options);
  v._count = itemCount;
  // The child list stays empty in this form, and item() prefers the builder.
  v._builder = std::move(itemBuilder);
  return v;
}

ListView ListView::separated(ScrollViewOptions options, int itemCount, IndexedWidgetBuilder itemBuilder,
                             IndexedWidgetBuilder separatorBuilder) {
  // Even slots are items and odd ones separators, each with its own index halved: slot 4 is item
  // 2, slot 3 is separator 1.
  auto both = [item = std::move(itemBuilder), separator = std::move(separatorBuilder)](BuildContext& c, int i) {
    return i % 2 == 0 ? item(c, i / 2) : separator(c, i / 2);
  };
  // Three items give 2 * 3 - 1 = 5 slots, with none after the last item; for zero items the -1 is
  // raised to 0.
  ListView v = builder(std::move(options), std::max(0, itemCount * 2 - 1), std::move(both));
  v._separated = true;
  return v;
}

WidgetPtr ListView::item(BuildContext& context, int index) const {
  // The builder receives the index unchecked; only the stored list is guarded, giving null outside
  // its range.
  if (_builder) return _builder(context, index);
  return index >= 0 && static_cast<std::size_t>(index) < _children.size() ? _children[static_cast<std::size_t>(index)]
                                                                            : nullptr;
}

std::shared_ptr<StateBase> ListView::createState() const { return std::make_shared<ListViewState>(); }

// As in ListView, the count relies on _count being declared before _children.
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
  // A builder takes precedence over stored children and must handle the index range itself.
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
  // Unlike a list's, this count is a plain int, so the number of pages must be known up front.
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
