#pragma once

#include <functional>
#include <optional>

#include "toolkit/async/future.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/stateful_widget.hpp"

// Scroll views. Their render node ("scrollView", "list", "grid", "pageView")
// carries the offset and the first index shown; the host (or the harness)
// reports the real viewport and content extents with a "metrics" event and the
// user's own scrolling with "scroll". Lazy lists build only the items near the
// viewport, by their item extent (given, or estimated).
namespace tk {

struct ScrollViewOptions {
  Axis scrollDirection = Axis::vertical;
  ScrollController* controller = nullptr;  // owned by the caller
  EdgeInsets padding;
  bool reverse = false;
  bool scrollable = true;  // false: never scrolls by the user (a page that shows all)
  bool shrinkWrap = false;
  std::optional<double> itemExtent;   // every item's extent along the axis
  double estimatedItemExtent = 56;    // when items differ: for laziness and extents
  double cacheExtent = 250;           // built beyond the viewport on each side
};

using IndexedWidgetBuilder = std::function<WidgetPtr(BuildContext&, int index)>;

// One child that scrolls.
class SingleChildScrollView final : public StatefulWidget {
 public:
  SingleChildScrollView(ScrollViewOptions options, WidgetPtr child)
      : _options(std::move(options)), _child(std::move(child)) {}
  explicit SingleChildScrollView(WidgetPtr child) : SingleChildScrollView({}, std::move(child)) {}
  const ScrollViewOptions& options() const noexcept { return _options; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  ScrollViewOptions _options;
  WidgetPtr _child;
};

// A list: all its children, or built lazily by index.
class ListView final : public StatefulWidget {
 public:
  ListView(ScrollViewOptions options, WidgetList children);
  static ListView builder(ScrollViewOptions options, std::optional<int> itemCount, IndexedWidgetBuilder itemBuilder);
  // Items with a separator between each two.
  static ListView separated(ScrollViewOptions options, int itemCount, IndexedWidgetBuilder itemBuilder,
                            IndexedWidgetBuilder separatorBuilder);

  const ScrollViewOptions& options() const noexcept { return _options; }
  std::optional<int> itemCount() const noexcept { return _count; }
  WidgetPtr item(BuildContext& context, int index) const;
  std::shared_ptr<StateBase> createState() const override;

 private:
  ListView() = default;
  ScrollViewOptions _options;
  std::optional<int> _count;
  WidgetList _children;
  IndexedWidgetBuilder _builder;
};

struct GridLayout {
  int crossAxisCount = 2;
  double mainAxisSpacing = 0;
  double crossAxisSpacing = 0;
  double childAspectRatio = 1;          // cross extent / main extent
  std::optional<double> mainAxisExtent;  // instead of the ratio
};

class GridView final : public StatefulWidget {
 public:
  GridView(ScrollViewOptions options, GridLayout layout, WidgetList children);
  static GridView builder(ScrollViewOptions options, GridLayout layout, int itemCount, IndexedWidgetBuilder itemBuilder);

  const ScrollViewOptions& options() const noexcept { return _options; }
  const GridLayout& layout() const noexcept { return _layout; }
  int itemCount() const noexcept { return _count; }
  WidgetPtr item(BuildContext& context, int index) const;
  std::shared_ptr<StateBase> createState() const override;

 private:
  GridView() = default;
  ScrollViewOptions _options;
  GridLayout _layout;
  int _count = 0;
  WidgetList _children;
  IndexedWidgetBuilder _builder;
};

struct PageViewOptions {
  Axis scrollDirection = Axis::horizontal;
  PageController* controller = nullptr;  // owned by the caller; one of its own (page 0, fraction 1) when null
  Callback<void(int)> onPageChanged;
  bool scrollable = true;
};

// Pages that snap into place; with a viewport fraction below 1 the neighbours
// show at the sides. onPageChanged hears the page nearest to the viewport.
class PageView final : public StatefulWidget {
 public:
  PageView(PageViewOptions options, WidgetList children);
  static PageView builder(PageViewOptions options, int itemCount, IndexedWidgetBuilder itemBuilder);

  const PageViewOptions& options() const noexcept { return _options; }
  int itemCount() const noexcept { return _count; }
  WidgetPtr item(BuildContext& context, int index) const;
  std::shared_ptr<StateBase> createState() const override;

 private:
  PageView() = default;
  PageViewOptions _options;
  int _count = 0;
  WidgetList _children;
  IndexedWidgetBuilder _builder;
};

struct RefreshIndicatorOptions {
  std::function<Future<void>()> onRefresh;
  double triggerDistance = 100;  // how far past the top the user must pull
  std::optional<Color> color;
  std::optional<Color> backgroundColor;
};

// Pull-to-refresh around a scroll view: pulling past the top by the trigger
// distance and letting go runs onRefresh and shows the spinner until its
// future completes.
class RefreshIndicator final : public StatefulWidget {
 public:
  RefreshIndicator(RefreshIndicatorOptions options, WidgetPtr child)
      : _options(std::move(options)), _child(std::move(child)) {}
  const RefreshIndicatorOptions& options() const noexcept { return _options; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  RefreshIndicatorOptions _options;
  WidgetPtr _child;
};

// The viewport node of a scroll view.
struct ScrollViewportData {
  std::string kind;
  Axis axis = Axis::vertical;
  bool scrollable = true;
  nlohmann::ordered_json props;
  friend bool operator==(const ScrollViewportData&, const ScrollViewportData&) = default;
};

struct ScrollViewportHandlers {
  std::function<void()> dragStart;
  std::function<void(double)> dragUpdate;
  std::function<void(double)> dragEnd;
  std::function<void()> dragCancel;
  std::function<void(double)> scrollTo;
  std::function<void(double, double)> measured;  // viewport, content
};

class ScrollViewport final : public Primitive<ScrollViewport, ScrollViewportData> {
 public:
  ScrollViewport(ScrollViewportData data, ScrollViewportHandlers handlers, WidgetList children)
      : Primitive(std::move(data), std::move(children)), _handlers(std::move(handlers)) {}
  std::string_view kind() const override { return options().kind; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void describeHandlers(HandlerSet& handlers) const override;

 private:
  ScrollViewportHandlers _handlers;
};

}  // namespace tk
