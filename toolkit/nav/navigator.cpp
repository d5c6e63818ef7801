#include "toolkit/nav/navigator.hpp"

#include <algorithm>
#include <stdexcept>

#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace tk {

namespace {

// Tells the widgets of a layer which route they are in.
class RouteScope final : public InheritedWidget {
 public:
  RouteScope(Route* route, WidgetPtr child) : InheritedWidget(std::move(child)), _route(route) {}
  Route* route() const noexcept { return _route; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return _route != static_cast<const RouteScope&>(old)._route;
  }

 private:
  Route* _route;
};

class RouteLayer final : public StatelessWidget {
 public:
  RouteLayer(RoutePtr route, bool offstage) : _route(std::move(route)), _offstage(offstage) {}
  WidgetPtr build(BuildContext& /*context*/) const override {
    auto route = _route;
    return RouteScope(route.get(), Offstage(_offstage, Builder([route](BuildContext& c) { return route->buildLayer(c); })));
  }
  std::string describe() const override { return _route->name(); }

 private:
  RoutePtr _route;
  bool _offstage;
};

class OverlayLayer final : public StatelessWidget {
 public:
  explicit OverlayLayer(std::shared_ptr<OverlayEntry> entry) : _entry(std::move(entry)) {}
  WidgetPtr build(BuildContext& context) const override { return _entry->builder()(context); }

 private:
  std::shared_ptr<OverlayEntry> _entry;
};

class PopScopeState final : public State<PopScope> {
 protected:
  void didChangeDependencies() override {
    Route* route = ModalRoute::of(context());
    if (route != nullptr && _route.lock().get() == route) return;
    unregister();
    if (route == nullptr) return;
    _route = route->weak_from_this();
    std::weak_ptr<StateBase> weak = weak_from_this();
    _guard = route->addPopGuard({
        .canPop =
            [weak, this] {
              auto self = weak.lock();
              return !self || !mounted() || widget().options().canPop;
            },
        .onPopInvoked =
            [weak, this](bool didPop) {
              auto self = weak.lock();
              if (self && mounted() && widget().options().onPopInvoked) widget().options().onPopInvoked(didPop);
            },
    });
  }
  WidgetPtr build(BuildContext& /*context*/) override { return widget().child(); }
  void dispose() override { unregister(); }

 private:
  void unregister() {
    if (auto route = _route.lock()) route->removePopGuard(_guard);
    _route.reset();
  }
  std::weak_ptr<Route> _route;
  std::uint64_t _guard = 0;
};

}  // namespace

std::shared_ptr<StateBase> PopScope::createState() const { return std::make_shared<PopScopeState>(); }

Route* ModalRoute::of(BuildContext& context) {
  const auto* scope = context.dependOnInheritedWidgetOfExactType<RouteScope>();
  return scope != nullptr ? scope->route() : nullptr;
}

Route* ModalRoute::peek(const BuildContext& context) {
  const auto* scope = context.getInheritedWidgetOfExactType<RouteScope>();
  return scope != nullptr ? scope->route() : nullptr;
}

void OverlayEntry::remove() {
  if (_navigator != nullptr) _navigator->removeOverlay(*this);
}

void OverlayEntry::markNeedsBuild() {
  if (_navigator != nullptr) _navigator->insertOverlay(shared_from_this());
}

std::shared_ptr<StateBase> Navigator::createState() const { return std::make_shared<NavigatorState>(); }

NavigatorState* Navigator::maybeOf(BuildContext& context, bool rootNavigator) {
  NavigatorState* found = nullptr;
  context.visitAncestorStates([&](StateBase& s) {
    if (auto* nav = dynamic_cast<NavigatorState*>(&s)) {
      found = nav;
      return rootNavigator;
    }
    return true;
  });
  return found;
}

NavigatorState& Navigator::of(BuildContext& context, bool rootNavigator) {
  auto* nav = maybeOf(context, rootNavigator);
  if (nav == nullptr) throw std::logic_error("Navigator::of: no navigator above this widget");
  return *nav;
}

NavigatorState::~NavigatorState() = default;

void NavigatorState::initState() {
  syncPages();
  if (_history.empty() && widget().options().home) {
    auto home = PageRoute::create({.builder = widget().options().home, .name = "/", .transitionDuration = {}});
    install(home);
    _history.push_back(home);
    forEachObserver([&](NavigatorObserver& o) { o.didPush(*home, nullptr); });
  }
}

void NavigatorState::didUpdateWidget(const Navigator& /*oldWidget*/) { syncPages(); }

void NavigatorState::dispose() {
  for (auto& route : _history) route->_navigator = nullptr;
  for (auto& entry : _overlay) entry->_navigator = nullptr;
  // Whoever still waits for a route hears that it went without a value.
  auto history = std::move(_history);
  for (auto& route : history) route->complete({});
}

void NavigatorState::forEachObserver(const std::function<void(NavigatorObserver&)>& fn) const {
  // Observers may navigate: walk a copy.
  auto observers = widget().options().observers;
  for (auto& o : observers) {
    if (o) fn(*o);
  }
}

void NavigatorState::install(const RoutePtr& route) { route->_navigator = this; }

void NavigatorState::uninstall(Route& route, std::any result) {
  route._navigator = nullptr;
  route.complete(std::move(result));
}

NavigatorState::PageRecord* NavigatorState::recordOf(const Route& route) {
  for (auto& r : _pages) {
    if (r.route.get() == &route) return &r;
  }
  return nullptr;
}

void NavigatorState::changed() {
  if (mounted()) setState();
}

void NavigatorState::syncPages() {
  const auto& pages = widget().options().pages;
  std::vector<PageRecord> records;
  records.reserve(pages.size());
  for (const auto& page : pages) {
    auto old = std::find_if(_pages.begin(), _pages.end(), [&](const PageRecord& r) { return r.route && r.page.key == page.key; });
    if (old != _pages.end()) {
      old->route->setBuilder(page.builder);
      records.push_back({old->route, page});
    } else {
      records.push_back({PageRoute::create({.builder = page.builder,
                                            .name = page.name,
                                            .transitionDuration = page.transitionDuration}),
                         page});
    }
  }
  if (pages.empty() && _pages.empty()) return;

  std::vector<RoutePtr> oldPageRoutes;
  for (auto& r : _history) {
    if (r->isPage() && recordOf(*r) != nullptr) oldPageRoutes.push_back(r);
  }

  // New history: each page followed by the routes that code pushed above it.
  std::vector<RoutePtr> history;
  std::vector<RoutePtr> dropped;
  for (auto& rec : records) {
    history.push_back(rec.route);
    auto it = std::find(_history.begin(), _history.end(), rec.route);
    if (it == _history.end()) continue;
    for (++it; it != _history.end() && recordOf(**it) == nullptr; ++it) history.push_back(*it);
  }
  for (auto& r : _history) {
    if (std::find(history.begin(), history.end(), r) == history.end()) dropped.push_back(r);
  }
  std::vector<RoutePtr> newPageRoutes;
  for (auto& rec : records) newPageRoutes.push_back(rec.route);

  _pages = std::move(records);
  _history = std::move(history);
  for (auto& r : _history) install(r);

  // Report the change as a push, a pop or a replacement when it is one.
  const auto n = oldPageRoutes.size();
  const auto m = newPageRoutes.size();
  auto samePrefix = [&](std::size_t len) {
    return std::equal(oldPageRoutes.begin(), oldPageRoutes.begin() + static_cast<std::ptrdiff_t>(len),
                      newPageRoutes.begin());
  };
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    (*it)->_navigator = nullptr;
  }
  if (m == n + 1 && samePrefix(n)) {
    Route* previous = n > 0 ? oldPageRoutes.back().get() : nullptr;
    forEachObserver([&](NavigatorObserver& o) { o.didPush(*newPageRoutes.back(), previous); });
    for (auto& r : dropped) r->complete({});
  } else if (n == m + 1 && samePrefix(m)) {
    Route* shown = _history.empty() ? nullptr : _history.back().get();
    // Routes above the popped page went with it.
    for (auto& r : dropped) {
      if (r != oldPageRoutes.back()) forEachObserver([&](NavigatorObserver& o) { o.didRemove(*r, shown); });
    }
    forEachObserver([&](NavigatorObserver& o) { o.didPop(*oldPageRoutes.back(), shown); });
    for (auto& r : dropped) r->complete(r == oldPageRoutes.back() ? std::move(_pendingPopResult) : std::any{});
  } else if (n == m && n > 0 && samePrefix(n - 1) && oldPageRoutes.back() != newPageRoutes.back()) {
    for (auto& r : dropped) {
      if (r != oldPageRoutes.back()) forEachObserver([&](NavigatorObserver& o) { o.didRemove(*r, nullptr); });
    }
    forEachObserver([&](NavigatorObserver& o) { o.didReplace(newPageRoutes.back().get(), oldPageRoutes.back().get()); });
    for (auto& r : dropped) r->complete({});
  } else {
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
      forEachObserver([&](NavigatorObserver& o) { o.didRemove(**it, nullptr); });
    }
    for (auto& r : newPageRoutes) {
      if (std::find(oldPageRoutes.begin(), oldPageRoutes.end(), r) != oldPageRoutes.end()) continue;
      auto it = std::find(_history.begin(), _history.end(), r);
      Route* previous = it == _history.begin() ? nullptr : std::prev(it)->get();
      forEachObserver([&](NavigatorObserver& o) { o.didPush(*r, previous); });
    }
    for (auto& r : dropped) r->complete({});
  }
  _pendingPopResult.reset();
}

Future<std::any> NavigatorState::pushRoute(RoutePtr route) {
  Route* previous = _history.empty() ? nullptr : _history.back().get();
  install(route);
  _history.push_back(route);
  forEachObserver([&](NavigatorObserver& o) { o.didPush(*route, previous); });
  changed();
  return route->popped();
}

Future<std::any> NavigatorState::pushReplacementRoute(RoutePtr route, std::any result) {
  if (_history.empty()) return pushRoute(std::move(route));
  auto old = _history.back();
  if (auto* rec = recordOf(*old)) {
    // A page its owner lists: the new route goes above it, and the page is popped.
    auto future = pushRoute(route);
    if (rec->page.onPop) {
      _history.erase(std::find(_history.begin(), _history.end(), old));
      rec->page.onPop(result);
    }
    return future;
  }
  install(route);
  _history.back() = route;
  uninstall(*old, std::move(result));
  forEachObserver([&](NavigatorObserver& o) { o.didReplace(route.get(), old.get()); });
  changed();
  return route->popped();
}

bool NavigatorState::canPop() const { return _history.size() > 1; }

bool NavigatorState::pop(std::any result) {
  if (!canPop()) return false;
  auto top = _history.back();
  top->notifyPopInvoked(true);
  if (auto* rec = recordOf(*top)) {
    if (rec->page.onPop) {
      // The owner drops the page from its list; the route goes at the next sync.
      _pendingPopResult = result;
      rec->page.onPop(result);
      return true;
    }
    std::erase_if(_pages, [&](const PageRecord& r) { return r.route == top; });
  }
  _history.pop_back();
  uninstall(*top, std::move(result));
  forEachObserver([&](NavigatorObserver& o) { o.didPop(*top, _history.empty() ? nullptr : _history.back().get()); });
  changed();
  return true;
}

bool NavigatorState::maybePop(std::any result) {
  Route* top = topRoute();
  if (top == nullptr) return false;
  if (!top->guardsAllowPop()) {
    top->notifyPopInvoked(false);
    return false;
  }
  return pop(std::move(result));
}

void NavigatorState::popUntil(const std::function<bool(const Route&)>& predicate) {
  while (canPop() && !predicate(*_history.back())) {
    const auto before = _history.size();
    auto* top = _history.back().get();
    if (recordOf(*top) != nullptr && recordOf(*top)->page.onPop) {
      pop();
      break;  // the owner's list changes at its next build
    }
    pop();
    if (_history.size() == before) break;
  }
}

void NavigatorState::removeRoute(Route& route) {
  auto it = std::find_if(_history.begin(), _history.end(), [&](const RoutePtr& r) { return r.get() == &route; });
  if (it == _history.end()) return;
  auto kept = *it;
  Route* previous = it == _history.begin() ? nullptr : std::prev(it)->get();
  _history.erase(it);
  std::erase_if(_pages, [&](const PageRecord& r) { return r.route == kept; });
  uninstall(*kept, {});
  forEachObserver([&](NavigatorObserver& o) { o.didRemove(*kept, previous); });
  changed();
}

bool NavigatorState::isCurrent(const Route& route) const {
  return !_history.empty() && _history.back().get() == &route;
}

Route* NavigatorState::topRoute() const { return _history.empty() ? nullptr : _history.back().get(); }

std::vector<std::string> NavigatorState::routeNames() const {
  std::vector<std::string> names;
  for (const auto& r : _history) names.push_back(r->name());
  return names;
}

void NavigatorState::insertOverlay(std::shared_ptr<OverlayEntry> entry) {
  if (std::find(_overlay.begin(), _overlay.end(), entry) == _overlay.end()) {
    entry->_navigator = this;
    _overlay.push_back(std::move(entry));
  }
  changed();
}

void NavigatorState::removeOverlay(OverlayEntry& entry) {
  entry._navigator = nullptr;
  std::erase_if(_overlay, [&](const auto& e) { return e.get() == &entry; });
  changed();
}

WidgetPtr NavigatorState::build(BuildContext& /*context*/) {
  // Routes under the topmost opaque one stay alive but offstage.
  std::size_t firstShown = 0;
  for (std::size_t i = _history.size(); i-- > 0;) {
    if (_history[i]->opaque()) {
      firstShown = i;
      break;
    }
  }
  WidgetList layers;
  for (std::size_t i = 0; i < _history.size(); ++i) {
    layers.push_back(keyed(ValueKey(_history[i]->id()), RouteLayer(_history[i], i < firstShown)));
  }
  for (const auto& entry : _overlay) {
    layers.push_back(keyed(ValueKey(reinterpret_cast<std::uintptr_t>(entry.get())), OverlayLayer(entry)));
  }
  return Stack({.fit = StackFit::expand}, std::move(layers));
}

}  // namespace tk
