/*
 * Keeps a stack of routes and draws it as layers. _history says which routes are open, the top one
 * last; _shown says which are on screen, including those still animating out; _pages ties routes
 * to the page list the owner declares. A push, pop or removal changes _history, calls reconcile()
 * to bring _shown, the focus and the animations in line, then tells the observers and asks for a
 * rebuild. A page with an onPop goes a longer way: the owner is asked to drop it, and syncPages()
 * finishes the pop when the new list arrives. The layer states hold on to their content widgets,
 * so a rebuild of the navigator does not rebuild the content.
 */
#include "toolkit/nav/navigator.hpp"

#include <algorithm>
#include <stdexcept>

#include "toolkit/ui/focus/focus_manager.hpp"
#include "toolkit/ui/focus/focus_scope.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets_binding.hpp"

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
  // Not owning: the RouteLayer that builds this scope holds the route.
  Route* _route;
};

// The content of a route, built by the route; a new one (content changed) builds again.
class RouteContent final : public StatelessWidget {
 public:
  explicit RouteContent(RoutePtr route) : _route(std::move(route)) {}
  WidgetPtr build(BuildContext& context) const override { return _route->buildContent(context); }

 private:
  RoutePtr _route;
};

// One route on screen. Its state keeps the content's widget, so that the
// navigator building again (a route pushed, covered, uncovered) or the
// transition moving leaves the content as it is.
class RouteLayer final : public StatefulWidget {
 public:
  RouteLayer(RoutePtr route, bool offstage, bool leaving)
      : _route(std::move(route)), _offstage(offstage), _leaving(leaving) {}
  const RoutePtr& route() const noexcept { return _route; }
  bool offstage() const noexcept { return _offstage; }
  bool leaving() const noexcept { return _leaving; }
  std::shared_ptr<StateBase> createState() const override;
  std::string describe() const override { return _route->name(); }

 private:
  RoutePtr _route;
  bool _offstage;
  bool _leaving;
};

// A tick of the animation rebuilds this state but not the content: build() puts the same _content
// under new transition values. takeContent() makes a new one when the route or its content version
// changes.
class RouteLayerState final : public State<RouteLayer> {
 protected:
  void initState() override {
    takeContent();
    listen();
  }
  void didUpdateWidget(const RouteLayer& old) override {
    if (old.route() != widget().route()) {
      // Before listen(), which overwrites _listener; the old animation would otherwise keep
      // calling this state with no id left to remove it by.
      unlisten(*old.route());
      listen();
      takeContent();
    } else if (widget().route()->contentVersion() != _version) {
      takeContent();
    }
  }
  void dispose() override { unlisten(*widget().route()); }
  WidgetPtr build(BuildContext& context) override {
    Route& route = *widget().route();
    WidgetPtr shown =
        route.animation() != nullptr ? route.buildTransitions(context, *route.animation(), _content) : _content;
    // A leaving route still shows, but taps go to what is below it.
    return RouteScope(&route, FocusScope(route.focusScope(),
                                         Offstage(widget().offstage(), IgnorePointer(widget().leaving(), shown))));
  }

 private:
  void takeContent() {
    _version = widget().route()->contentVersion();
    _content = RouteContent(widget().route());
  }
  void listen() {
    if (const auto* animation = widget().route()->animation()) {
      // The listener holds a bare `this`, so dispose() has to take it off again.
      _listener = animation->addListener([this] {
        if (mounted()) setState();
      });
    }
  }
  void unlisten(const Route& route) {
    // Zero means that nothing is registered, so a second call does nothing.
    if (const auto* animation = route.animation(); animation != nullptr && _listener != 0) {
      animation->removeListener(_listener);
    }
    _listener = 0;
  }

  WidgetPtr _content;
  std::uint64_t _version = 0;
  Listenable::ListenerId _listener = 0;
};

std::shared_ptr<StateBase> RouteLayer::createState() const { return std::make_shared<RouteLayerState>(); }

class OverlayContent final : public StatelessWidget {
 public:
  explicit OverlayContent(std::shared_ptr<OverlayEntry> entry) : _entry(std::move(entry)) {}
  WidgetPtr build(BuildContext& context) const override { return _entry->builder()(context); }

 private:
  std::shared_ptr<OverlayEntry> _entry;
};

// An overlay entry on screen, built again only after its markNeedsBuild().
class OverlayLayer final : public StatefulWidget {
 public:
  explicit OverlayLayer(std::shared_ptr<OverlayEntry> entry) : _entry(std::move(entry)) {}
  const std::shared_ptr<OverlayEntry>& entry() const noexcept { return _entry; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  std::shared_ptr<OverlayEntry> _entry;
};

// The scheme of RouteLayerState without an animation: the same widget is returned until the entry
// or its version differs.
class OverlayLayerState final : public State<OverlayLayer> {
 protected:
  void initState() override { takeContent(); }
  void didUpdateWidget(const OverlayLayer& old) override {
    if (old.entry() != widget().entry() || widget().entry()->version() != _version) takeContent();
  }
  WidgetPtr build(BuildContext& /*context*/) override { return _content; }

 private:
  void takeContent() {
    _version = widget().entry()->version();
    _content = OverlayContent(widget().entry());
  }
  WidgetPtr _content;
  std::uint64_t _version = 0;
};

std::shared_ptr<StateBase> OverlayLayer::createState() const { return std::make_shared<OverlayLayerState>(); }

// Registers two callbacks with the enclosing route, which maybePop() consults before it pops. They
// read the options when called, so a changed canPop needs no new registration.
class PopScopeState final : public State<PopScope> {
 protected:
  void didChangeDependencies() override {
    Route* route = ModalRoute::of(context());
    // Still the same route: registering again would leave two guards for one scope.
    if (route != nullptr && _route.lock().get() == route) return;
    unregister();
    if (route == nullptr) return;
    _route = route->weak_from_this();
    std::weak_ptr<StateBase> weak = weak_from_this();
    _guard = route->addPopGuard({
        .canPop =
            [weak, this] {
              auto self = weak.lock();
              // A scope that is gone must not hold its route back, so it answers yes.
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
    // A route that no longer exists took its guards with it.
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

// Unlike of(), registers no dependency, so the caller is not rebuilt when the route above it
// changes.
Route* ModalRoute::peek(const BuildContext& context) {
  const auto* scope = context.getInheritedWidgetOfExactType<RouteScope>();
  return scope != nullptr ? scope->route() : nullptr;
}

void OverlayEntry::remove() {
  if (_navigator != nullptr) _navigator->removeOverlay(*this);
}

void OverlayEntry::markNeedsBuild() {
  ++_version;
  // Inserting an entry that is already listed adds nothing and just asks for a rebuild, in which
  // OverlayLayerState notices the raised version.
  if (_navigator != nullptr) _navigator->insertOverlay(shared_from_this());
}

std::shared_ptr<StateBase> Navigator::createState() const { return std::make_shared<NavigatorState>(); }

NavigatorState* Navigator::maybeOf(BuildContext& context, bool rootNavigator) {
  NavigatorState* found = nullptr;
  context.visitAncestorStates([&](StateBase& s) {
    if (auto* nav = dynamic_cast<NavigatorState*>(&s)) {
      found = nav;
      // True goes on upward. For the root navigator the search passes each one it finds, and the
      // outermost is left in `found`; otherwise it stops at the nearest.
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
  // `home` counts only when the page list left the history empty. Its route gets no page record,
  // so a page list given later replaces it.
  if (_history.empty() && widget().options().home) {
    auto home = PageRoute::create({.builder = widget().options().home, .name = "/", .transitionDuration = {}});
    install(home);
    _history.push_back(home);
    reconcile();
    forEachObserver([&](NavigatorObserver& o) { o.didPush(*home, nullptr); });
  }
}

void NavigatorState::didUpdateWidget(const Navigator& /*oldWidget*/) { syncPages(); }

void NavigatorState::dispose() {
  // Routes and entries may outlive the navigator in a caller's hands; with the link cleared, a
  // later OverlayEntry::remove() does nothing.
  for (auto& route : _history) route->_navigator = nullptr;
  for (auto& entry : _overlay) entry->_navigator = nullptr;
  _shown.clear();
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

void NavigatorState::install(const RoutePtr& route) {
  route->_navigator = this;
  // Made once and then kept: syncPages() installs the whole history again at each update, which
  // must not reset a running animation.
  if (!route->_controller) {
    route->_controller = std::make_unique<AnimationController>(
        *this, AnimationControllerOptions{.duration = route->transitionDuration(),
                                          .reverseDuration = route->reverseTransitionDuration()});
    // The route and its controller may outlive this state, hence the weak pointer.
    std::weak_ptr<StateBase> weak = weak_from_this();
    route->_controller->addStatusListener([weak, this](AnimationStatus) {
      if (auto self = weak.lock(); self && mounted()) animationStatusChanged();
    });
  }
  if (route->_focusScope.enclosingScope() == nullptr && mounted()) {
    FocusScope::of(context()).attach(route->_focusScope);
  }
}

// Ends the route's life in the history but leaves its controller alone, as reconcile() may still
// have to animate it out.
void NavigatorState::uninstall(Route& route, std::any result) {
  route._navigator = nullptr;
  route.complete(std::move(result));
}

// Null for a route without a current page, such as a pushed one or `home`. The result points into
// _pages and does not survive a change of that list.
NavigatorState::PageRecord* NavigatorState::recordOf(const Route& route) {
  for (auto& r : _pages) {
    if (r.route.get() == &route) return &r;
  }
  return nullptr;
}

void NavigatorState::changed() {
  if (mounted()) setState();
}

// Compares _history, which must already be in its new state, with what is on screen: routes that
// went leave or vanish, kept ones are put in order, new ones are inserted, then the focus moves
// and the animations start. Running it again on the same history starts nothing new.
void NavigatorState::reconcile() {
  const auto inHistory = [&](const Route* r) {
    return std::any_of(_history.begin(), _history.end(), [r](const RoutePtr& h) { return h.get() == r; });
  };
  const auto findShown = [](std::vector<Shown>& list, const Route* r) {
    return std::find_if(list.begin(), list.end(), [r](const Shown& s) { return s.route.get() == r; });
  };
  Route* oldTop = nullptr;
  // Leaving routes are skipped: the old top is the highest route that was still open.
  for (auto it = _shown.rbegin(); it != _shown.rend() && oldTop == nullptr; ++it) {
    if (!it->leaving()) oldTop = it->route.get();
  }
  Route* newTop = _history.empty() ? nullptr : _history.back().get();
  const auto topShown = newTop != nullptr ? findShown(_shown, newTop) : _shown.end();
  // A top route that is on screen but leaving counts as new too, since it has to come in again.
  const bool topIsNew = newTop != nullptr && (topShown == _shown.end() || topShown->leaving());
  // Routes come in animated once something shows; the first ones show at once.
  const bool animate = oldTop != nullptr;

  // Routes gone from the history: the one on top leaves with its animation
  // (backward, or under the route replacing it while that one comes in); the
  // covered ones go at once.
  std::vector<Shown> shown;
  std::vector<Route*> exiting;
  // Bare pointers, still used after _shown is replaced below. Callers therefore hold their own
  // RoutePtr to whatever they took out of the history until this returns.
  std::vector<Route*> gone;
  for (auto& s : _shown) {
    if (s.leaving() || inHistory(s.route.get())) {
      shown.push_back(std::move(s));
      continue;
    }
    gone.push_back(s.route.get());
    // When A, B, C becomes A, C was on top and animates out, while B is not carried over into
    // `shown` and so disappears now.
    if (s.route.get() != oldTop) continue;
    // The replaced route does not run its own animation; it stays as a backdrop until the new top
    // is fully in. With a zero duration there is nothing to wait for and it is dropped.
    if (topIsNew && newTop->transitionDuration() > Duration{0}) {
      s.replacedBy = newTop;
      shown.push_back(std::move(s));
    } else if (!topIsNew && s.route->reverseTransitionDuration() > Duration{0}) {
      s.exiting = true;
      exiting.push_back(s.route.get());
      shown.push_back(std::move(s));
    }
  }
  // The history's order among the routes kept, should the owner have moved pages.
  std::vector<Route*> keptOrder;
  for (const auto& s : shown) {
    if (!s.leaving()) keptOrder.push_back(s.route.get());
  }
  std::vector<Route*> historyOrder;
  for (const auto& r : _history) {
    if (std::find(keptOrder.begin(), keptOrder.end(), r.get()) != keptOrder.end()) historyOrder.push_back(r.get());
  }
  if (keptOrder != historyOrder) {
    std::vector<Shown> ordered;
    // Shown A, B and a leaving C, with the history now B, A, gives B, A, C.
    for (auto* r : historyOrder) ordered.push_back(std::move(*findShown(shown, r)));
    for (auto& s : shown) {
      // Entries moved out by the loop above have a null route by now.
      if (s.route && s.leaving()) ordered.push_back(std::move(s));
    }
    shown = std::move(ordered);
  }
  // New routes: the top one above everything shown, the others right above the route below them.
  std::vector<Route*> entering;
  // Bottom to top, so that the route below a new one already has its place in `shown` when it is
  // looked up.
  for (std::size_t i = 0; i < _history.size(); ++i) {
    Route* r = _history[i].get();
    if (auto again = findShown(shown, r); again != shown.end()) {
      if (again->leaving()) {
        // Back before it was gone: it comes in again from where it is.
        again->exiting = false;
        again->replacedBy = nullptr;
        entering.push_back(r);
      }
      continue;
    }
    auto at = shown.end();
    // With A and a leaving X on screen and the history A, B, C, B goes right above A and C to the
    // end: A, B, X, C.
    if (r != newTop) at = i == 0 ? shown.begin() : std::next(findShown(shown, _history[i - 1].get()));
    shown.insert(at, Shown{_history[i]});
    entering.push_back(r);
  }

  // The focus: a route pushed above another takes it, and the covered route
  // remembers what had it; a route shown again gets that back when the focus
  // was in what went.
  FocusNode* focused = mounted() ? context().binding().focusManager().primaryFocus() : nullptr;
  // Whether the focus was inside a route that went; if it was elsewhere, it is not pulled into the
  // route shown again.
  bool focusInGone = false;
  for (auto* r : gone) {
    if (r->_focusScope.hasFocus()) focusInGone = true;
  }
  _shown = std::move(shown);

  if (topIsNew && animate) {
    // A route that left the history will not be uncovered, so there is nothing to remember for it.
    if (inHistory(oldTop)) oldTop->rememberFocus(focused);
    newTop->_focusScope.requestFocus();
  } else if (!topIsNew && newTop != nullptr && newTop != oldTop) {
    FocusNode* back = newTop->rememberedFocus();
    // Forgotten once read, so that a later uncovering does not return to an outdated node.
    newTop->forgetFocus();
    if (focusInGone || focused == nullptr) {
      // The remembered node may have been disabled or removed meanwhile; then the routes that went
      // just give the focus up.
      if (back != nullptr && back->canRequestFocus()) {
        back->requestFocus();
      } else {
        for (auto* r : gone) r->_focusScope.unfocus();
      }
    }
  } else if (focusInGone) {
    // The top stayed the same, but a covered route that went still had the focus.
    for (auto* r : gone) r->_focusScope.unfocus();
  }

  // Animations last: a zero-length one reports its end at once.
  for (auto* r : entering) {
    // These loops walk their own lists and not _shown, because a status report can reach
    // releaseLeaving(), which erases from _shown.
    if (r == newTop && animate) {
      // A route caught on its way out at 0.4 goes on from 0.4; one at rest starts from 0.
      r->_controller->forward(r->_controller->isDismissed() ? std::optional<double>(0.0) : std::nullopt);
    } else {
      // The first routes, and new ones below the top, are in place at once.
      r->_controller->setValue(1.0);
    }
  }
  for (auto* r : exiting) r->_controller->reverse();
  // A replacement that is already fully in would give no further report to release the route under
  // it.
  releaseLeaving();
}

// Drops leaving routes that have finished. One that exits is done when its animation is back at
// the start; a replaced one is done when its replacement is fully in, has gone or is itself
// leaving. If B replaces A and C replaces B before B was in, A goes now and B waits for C.
bool NavigatorState::releaseLeaving() {
  std::vector<Route*> done;
  for (const auto& s : _shown) {
    if (s.exiting && s.route->_controller->isDismissed()) done.push_back(s.route.get());
    if (s.replacedBy != nullptr) {
      auto it =
          std::find_if(_shown.begin(), _shown.end(), [&](const Shown& o) { return o.route.get() == s.replacedBy; });
      if (it == _shown.end() || it->leaving() || it->route->_controller->isCompleted()) done.push_back(s.route.get());
    }
  }
  if (done.empty()) return false;
  // Erased in a second step, because the test of one entry looks up others in _shown.
  std::erase_if(_shown,
                [&](const Shown& s) { return std::find(done.begin(), done.end(), s.route.get()) != done.end(); });
  return true;
}

void NavigatorState::animationStatusChanged() {
  releaseLeaving();
  // A route fully in covers what is below it; one gone frees its place.
  changed();
}

// Turns the owner's page list into a new _history. A page whose key was there before keeps its
// route and so its state; a new key gets a new route. A page no longer listed goes, together with
// the routes pushed above it.
void NavigatorState::syncPages() {
  const auto& pages = widget().options().pages;
  std::vector<PageRecord> records;
  records.reserve(pages.size());
  for (const auto& page : pages) {
    auto old = std::find_if(_pages.begin(), _pages.end(), [&](const PageRecord& r) { return r.route && r.page.key == page.key; });
    if (old != _pages.end()) {
      // Replaced even when the content is kept, so that a later build uses the current one. A page
      // without a revision is built again at each update.
      old->route->setBuilder(page.builder);
      // Built again only when what it shows may have changed.
      if (!page.revision || page.revision != old->page.revision) ++old->route->_contentVersion;
      records.push_back({old->route, page});
    } else {
      records.push_back({PageRoute::create({.builder = page.builder,
                                            .name = page.name,
                                            .transitionDuration = page.transitionDuration}),
                         page});
    }
  }
  // Without pages before or now, the history belongs to `home` and to pushed routes; going on
  // would empty it.
  if (pages.empty() && _pages.empty()) return;

  std::vector<RoutePtr> oldPageRoutes;
  // recordOf() must still see the old _pages here and in the loop below, so the new records are
  // stored after both.
  for (auto& r : _history) {
    if (r->isPage() && recordOf(*r) != nullptr) oldPageRoutes.push_back(r);
  }

  // New history: each page followed by the routes that code pushed above it.
  std::vector<RoutePtr> history;
  std::vector<RoutePtr> dropped;
  // With the history P1, D, P2, where D was pushed, and the pages P1, P3, the result is P1, D, P3,
  // and P2 is dropped.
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
  reconcile();

  // Report the change as a push, a pop or a replacement when it is one.
  const auto n = oldPageRoutes.size();
  const auto m = newPageRoutes.size();
  // std::equal trusts that the second list has `len` routes too, so each condition below compares
  // the sizes first.
  auto samePrefix = [&](std::size_t len) {
    return std::equal(oldPageRoutes.begin(), oldPageRoutes.begin() + static_cast<std::ptrdiff_t>(len),
                      newPageRoutes.begin());
  };
  // Unlinked before the observers run, so that they find the dropped routes without a navigator.
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    (*it)->_navigator = nullptr;
  }
  // One more page at the end, as from A, B to A, B, C, is a push.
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
    // The value that pop() put aside goes to the popped page; routes that went along with it end
    // without one.
    for (auto& r : dropped) r->complete(r == oldPageRoutes.back() ? std::move(_pendingPopResult) : std::any{});
  } else if (n == m && n > 0 && samePrefix(n - 1) && oldPageRoutes.back() != newPageRoutes.back()) {
    for (auto& r : dropped) {
      if (r != oldPageRoutes.back()) forEachObserver([&](NavigatorObserver& o) { o.didRemove(*r, nullptr); });
    }
    forEachObserver([&](NavigatorObserver& o) { o.didReplace(newPageRoutes.back().get(), oldPageRoutes.back().get()); });
    for (auto& r : dropped) r->complete({});
  } else {
    // Several changes at once, or a new order: removals are reported from the top down, then the
    // new pages from the bottom up.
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
  // Cleared after each sync, so that a value not used here cannot reach a page popped later.
  _pendingPopResult.reset();
}

Future<std::any> NavigatorState::pushRoute(RoutePtr route) {
  Route* previous = _history.empty() ? nullptr : _history.back().get();
  // Before reconcile(), which needs the route's controller and its place in the focus tree.
  install(route);
  _history.push_back(route);
  reconcile();
  forEachObserver([&](NavigatorObserver& o) { o.didPush(*route, previous); });
  changed();
  return route->popped();
}

Future<std::any> NavigatorState::pushReplacementRoute(RoutePtr route, std::any result) {
  // Nothing to replace: a plain push, and `result` goes unused.
  if (_history.empty()) return pushRoute(std::move(route));
  auto old = _history.back();
  if (auto* rec = recordOf(*old)) {
    // A page its owner lists: the new route goes above it, and the page is popped.
    auto future = pushRoute(route);
    if (rec->page.onPop) {
      _history.erase(std::find(_history.begin(), _history.end(), old));
      // It stays under the new route until that one is in.
      for (auto& s : _shown) {
        // The push above still found the old page in the history and kept it as a covered route,
        // so it is marked as leaving here.
        if (s.route == old) s.replacedBy = route.get();
      }
      // If the new route came in without an animation, the old one can go now.
      releaseLeaving();
      rec->page.onPop(result);
    }
    return future;
  }
  install(route);
  // Swapped in place, so that reconcile() sees one route gone and a new top, and treats it as a
  // replacement.
  _history.back() = route;
  uninstall(*old, std::move(result));
  reconcile();
  forEachObserver([&](NavigatorObserver& o) { o.didReplace(route.get(), old.get()); });
  changed();
  return route->popped();
}

// The bottom route cannot be popped, though removeRoute() or a new page list can still take it
// out.
bool NavigatorState::canPop() const { return _history.size() > 1; }

bool NavigatorState::pop(std::any result) {
  if (!canPop()) return false;
  auto top = _history.back();
  // The guards are told, not asked; asking them is the task of maybePop().
  top->notifyPopInvoked(true);
  if (auto* rec = recordOf(*top)) {
    if (rec->page.onPop) {
      // The owner drops the page from its list; the route goes at the next sync.
      _pendingPopResult = result;
      // The owner gets the value now; the copy put aside completes the route's future in
      // syncPages(). Until then the route stays in _history.
      rec->page.onPop(result);
      return true;
    }
    // Nobody to ask: the record goes with the route, and a page still listed at the next update
    // gets a new route.
    std::erase_if(_pages, [&](const PageRecord& r) { return r.route == top; });
  }
  _history.pop_back();
  uninstall(*top, std::move(result));
  reconcile();
  forEachObserver([&](NavigatorObserver& o) { o.didPop(*top, _history.empty() ? nullptr : _history.back().get()); });
  changed();
  return true;
}

// Returns false when a guard refuses, after telling the guards so, and also when the top route is
// the last one.
bool NavigatorState::maybePop(std::any result) {
  Route* top = topRoute();
  if (top == nullptr) return false;
  if (!top->guardsAllowPop()) {
    top->notifyPopInvoked(false);
    return false;
  }
  return pop(std::move(result));
}

// Stops at the first route the predicate accepts, or at the bottom one whatever the predicate
// says.
void NavigatorState::popUntil(const std::function<bool(const Route&)>& predicate) {
  while (canPop() && !predicate(*_history.back())) {
    const auto before = _history.size();
    auto* top = _history.back().get();
    // Such a page is still on top after pop(), so going on would ask its owner again for the same
    // page.
    if (recordOf(*top) != nullptr && recordOf(*top)->page.onPop) {
      pop();
      break;  // the owner's list changes at its next build
    }
    pop();
    // A pop handler may have pushed a route; without progress the loop could go on forever.
    if (_history.size() == before) break;
  }
}

// Works on covered routes and on the last one too, and asks neither the guards nor a page's onPop.
// A route not in the history is ignored.
void NavigatorState::removeRoute(Route& route) {
  auto it = std::find_if(_history.begin(), _history.end(), [&](const RoutePtr& r) { return r.get() == &route; });
  if (it == _history.end()) return;
  // Keeps the route alive through reconcile() and the observers once the history has let go of it.
  auto kept = *it;
  Route* previous = it == _history.begin() ? nullptr : std::prev(it)->get();
  _history.erase(it);
  std::erase_if(_pages, [&](const PageRecord& r) { return r.route == kept; });
  uninstall(*kept, {});
  reconcile();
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
  // An entry already listed keeps its place; later entries lie above earlier ones.
  if (std::find(_overlay.begin(), _overlay.end(), entry) == _overlay.end()) {
    entry->_navigator = this;
    _overlay.push_back(std::move(entry));
  }
  changed();
}

void NavigatorState::removeOverlay(OverlayEntry& entry) {
  // First, because the erase may drop the last reference to the entry.
  entry._navigator = nullptr;
  std::erase_if(_overlay, [&](const auto& e) { return e.get() == &entry; });
  changed();
}

WidgetPtr NavigatorState::build(BuildContext& /*context*/) {
  // Routes under the topmost opaque one that is fully in (a replaced route
  // still is) stay alive but offstage.
  std::size_t firstShown = 0;
  // With pages A and B fully in and a dialog above them, the search stops at B, and A alone goes
  // offstage. While B still comes in, A stays visible. If no route qualifies, nothing is hidden.
  for (std::size_t i = _shown.size(); i-- > 0;) {
    const auto& s = _shown[i];
    if (s.route->opaque() && s.route->_controller->isCompleted()) {
      firstShown = i;
      break;
    }
  }
  WidgetList layers;
  for (std::size_t i = 0; i < _shown.size(); ++i) {
    const auto& s = _shown[i];
    // Keyed by route, so that a layer's state follows its route when _shown is reordered or loses
    // entries.
    layers.push_back(keyed(ValueKey(s.route->id()), RouteLayer(s.route, i < firstShown, s.leaving())));
  }
  for (const auto& entry : _overlay) {
    // The address is unique while _overlay holds the entry. Overlay layers come after the routes
    // and so lie above them.
    layers.push_back(keyed(ValueKey(reinterpret_cast<std::uintptr_t>(entry.get())), OverlayLayer(entry)));
  }
  return Stack({.fit = StackFit::expand}, std::move(layers));
}

}  // namespace tk
