#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/nav/navigator_observer.hpp"
#include "toolkit/nav/route.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

// A page a navigator shows because its owner (a router) lists it. Pages are
// matched by key across rebuilds: a kept key keeps its route and its state.
struct Page {
  std::string key;
  std::string name;
  std::function<WidgetPtr(BuildContext&)> builder;
  Duration transitionDuration = std::chrono::milliseconds(300);
  // Asked when the page is popped; the owner then drops it from its list.
  std::function<void(const std::any& result)> onPop;
  // What the builder shows, summed up: a kept page is built again only when
  // its revision differs from the last one. Without one, a kept page is built
  // again whenever its owner gives a new list (its builder may show anything).
  std::optional<std::string> revision;
};

// A layer above every route of a navigator, shown until its owner removes it.
// Its builder runs when it is inserted, after markNeedsBuild(), and when what
// it reads changes; not when the routes below change.
class OverlayEntry : public std::enable_shared_from_this<OverlayEntry> {
 public:
  static std::shared_ptr<OverlayEntry> create(std::function<WidgetPtr(BuildContext&)> builder) {
    return std::shared_ptr<OverlayEntry>(new OverlayEntry(std::move(builder)));
  }
  void remove();
  void markNeedsBuild();
  bool mounted() const noexcept { return _navigator != nullptr; }
  const std::function<WidgetPtr(BuildContext&)>& builder() const noexcept { return _builder; }
  std::uint64_t version() const noexcept { return _version; }

 private:
  friend class NavigatorState;
  explicit OverlayEntry(std::function<WidgetPtr(BuildContext&)> builder) : _builder(std::move(builder)) {}
  std::function<WidgetPtr(BuildContext&)> _builder;
  NavigatorState* _navigator = nullptr;
  std::uint64_t _version = 0;
};

struct NavigatorOptions {
  // The declarative pages, bottom first. Routes pushed by code stay above the
  // page they were pushed on, and go when that page goes.
  std::vector<Page> pages;
  // A first route when there are no pages.
  std::function<WidgetPtr(BuildContext&)> home;
  std::vector<std::shared_ptr<NavigatorObserver>> observers;
  // For nested navigators found by `Navigator::of(context)` under a name.
  std::string debugLabel;
};

class NavigatorState;

// A stack of routes shown one above the other. A change of the stack builds
// only what it adds; the pages it covers or uncovers are hidden or shown
// again, not built again. Routes come in and go with their transition: a
// popped route (whose future completes at once) stays shown, taking no taps,
// until its reverse animation ends. A route pushed above another takes the
// focus; when it goes, the focus returns to what had it.
class Navigator final : public StatefulWidget {
 public:
  explicit Navigator(NavigatorOptions options, Key key = {}) : StatefulWidget(std::move(key)), _options(std::move(options)) {}
  const NavigatorOptions& options() const noexcept { return _options; }
  std::shared_ptr<StateBase> createState() const override;

  // The nearest navigator above `context`, or the outermost with `rootNavigator`.
  // Throws std::logic_error when there is none.
  static NavigatorState& of(BuildContext& context, bool rootNavigator = false);
  static NavigatorState* maybeOf(BuildContext& context, bool rootNavigator = false);

  // Pushes a page built by `builder`; the future has the popped value when it is a T.
  template <class T>
  static Future<std::optional<T>> push(BuildContext& context, PageRouteOptions options);

 private:
  NavigatorOptions _options;
};

class NavigatorState final : public State<Navigator> {
 public:
  ~NavigatorState() override;

  // Pushes a route; its future completes when it leaves.
  Future<std::any> pushRoute(RoutePtr route);
  template <class T>
  Future<std::optional<T>> push(RoutePtr route) {
    return detail::typedResult<T>(pushRoute(std::move(route)));
  }
  // Replaces the top route by `route`; the old one completes with `result`.
  Future<std::any> pushReplacementRoute(RoutePtr route, std::any result = {});
  template <class T>
  Future<std::optional<T>> pushReplacement(RoutePtr route, std::any result = {}) {
    return detail::typedResult<T>(pushReplacementRoute(std::move(route), std::move(result)));
  }
  // Removes the top route, completing it with `result`. Pop guards are not asked
  // (that is maybePop); they hear that the pop happened. Does nothing (false)
  // on the last route.
  bool pop(std::any result = {});
  // The back gesture: refused by a guard of the top route (which hears it) or
  // when only one route is left.
  bool maybePop(std::any result = {});
  bool canPop() const;
  void popUntil(const std::function<bool(const Route&)>& predicate);
  // Removes a route wherever it is, completing it with no value.
  void removeRoute(Route& route);

  bool isCurrent(const Route& route) const;
  Route* topRoute() const;
  const std::vector<RoutePtr>& history() const noexcept { return _history; }
  std::vector<std::string> routeNames() const;

  // Overlay entries, above every route.
  void insertOverlay(std::shared_ptr<OverlayEntry> entry);
  void removeOverlay(OverlayEntry& entry);

 protected:
  void initState() override;
  void didUpdateWidget(const Navigator& oldWidget) override;
  WidgetPtr build(BuildContext& context) override;
  void dispose() override;

 private:
  friend class Route;
  struct PageRecord {
    std::shared_ptr<PageRoute> route;
    Page page;
  };
  // A route on screen: in the history, or gone from it and still shown until
  // its exit animation ends (`exiting`) or the route that replaced it is in
  // (`replacedBy`).
  struct Shown {
    RoutePtr route;
    bool exiting = false;
    Route* replacedBy = nullptr;
    bool leaving() const noexcept { return exiting || replacedBy != nullptr; }
  };
  void syncPages();
  void install(const RoutePtr& route);
  void uninstall(Route& route, std::any result);
  PageRecord* recordOf(const Route& route);
  void forEachObserver(const std::function<void(NavigatorObserver&)>& fn) const;
  void changed();
  void routeChanged() { changed(); }
  // Brings what is shown in line with the history: new routes come in, routes
  // gone leave (animated when they were on top), the focus moves.
  void reconcile();
  void animationStatusChanged();
  bool releaseLeaving();

  std::vector<RoutePtr> _history;
  std::vector<Shown> _shown;  // bottom first
  std::vector<PageRecord> _pages;
  std::vector<std::shared_ptr<OverlayEntry>> _overlay;
  std::any _pendingPopResult;
};

template <class T>
Future<std::optional<T>> Navigator::push(BuildContext& context, PageRouteOptions options) {
  return of(context).push<T>(PageRoute::create(std::move(options)));
}

struct PopScopeOptions {
  // False: the back gesture (maybePop) is refused and onPopInvoked(false) is called.
  bool canPop = true;
  std::function<void(bool didPop)> onPopInvoked;
};

// Guards the route it is in against the back gesture.
class PopScope final : public StatefulWidget {
 public:
  PopScope(PopScopeOptions options, WidgetPtr child) : _options(std::move(options)), _child(std::move(child)) {}
  const PopScopeOptions& options() const noexcept { return _options; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  PopScopeOptions _options;
  WidgetPtr _child;
};

// The route a widget is in: a page's, or a sheet's or dialog's for what their
// builder made.
class ModalRoute {
 public:
  static Route* of(BuildContext& context);
  // The same without depending on it (outside a build).
  static Route* peek(const BuildContext& context);
};

}  // namespace tk
