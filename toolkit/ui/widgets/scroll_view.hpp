#pragma once

#include <functional>
#include <optional>

#include "toolkit/async/future.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/scroll/scrollable.hpp"
#include "toolkit/ui/stateful_widget.hpp"

// Scroll views. Each shows as a viewport node ("scrollView", "list", "grid",
// "pageView") that lays its content out at the position's offset: the
// viewport's and the content's extents come from that layout. Changing the
// offset lays the viewport out again without building anything but the items
// that come into view. Lazy lists build their items during layout, only those
// within the viewport and the cache extent on each side, placed by their
// measured extents (or the fixed item extent). The host reports the user's own
// scrolling with the node's "scroll" event.
namespace tk {

struct ScrollViewOptions {
  Axis scrollDirection = Axis::vertical;
  ScrollController* controller = nullptr;  // owned by the caller
  EdgeInsets padding;
  bool reverse = false;
  bool scrollable = true;  // false: never scrolls by the user (a page that shows all)
  bool shrinkWrap = false;            // as long as the content, up to the space given
  std::optional<double> itemExtent;   // every item's extent along the axis
  double estimatedItemExtent = 56;    // items not measured yet, before any is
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

// A list: all its children, or built lazily by index. Items are keyed by their
// index unless they carry a key, so an item keeps its state while it stays
// within the cache extent. A builder returning null ends the list.
class ListView final : public StatefulWidget {
 public:
  ListView(ScrollViewOptions options, WidgetList children);
  static ListView builder(ScrollViewOptions options, std::optional<int> itemCount, IndexedWidgetBuilder itemBuilder);
  // Items with a separator between each two.
  static ListView separated(ScrollViewOptions options, int itemCount, IndexedWidgetBuilder itemBuilder,
                            IndexedWidgetBuilder separatorBuilder);

  const ScrollViewOptions& options() const noexcept { return _options; }
  // Children, separators included.
  std::optional<int> itemCount() const noexcept { return _count; }
  bool separated() const noexcept { return _separated; }
  WidgetPtr item(BuildContext& context, int index) const;
  std::shared_ptr<StateBase> createState() const override;

 private:
  ListView() = default;
  ScrollViewOptions _options;
  std::optional<int> _count;
  bool _separated = false;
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

}  // namespace tk
