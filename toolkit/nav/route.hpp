#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class NavigatorState;

// One layer of a navigator: a page, a sheet, a dialog. Its result future
// completes once, with the value given to pop, or with no value when the route
// is removed any other way (barrier, replacement, the router leaving it).
//
// A route shows in two parts. Its content (`buildContent`: the page, or what a
// sheet's builder makes) is built when it first shows and again only when what
// it reads changes or `changedContent()` is called, never because the stack
// changed. Around it, `buildTransitions` places it for the route's animation,
// which runs forward when the route is pushed and backward when it is popped;
// it is built again at every frame of that animation.
class Route : public std::enable_shared_from_this<Route> {
 public:
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;
  virtual ~Route();

  // The name observers report; empty for unnamed routes.
  const std::string& name() const noexcept { return _name; }
  std::uint64_t id() const noexcept { return _id; }
  // Covers what is below it: the routes under an opaque one are kept offstage
  // once its entrance is over.
  virtual bool opaque() const { return true; }
  // Pages and modal routes: the first are what screens are, the others sit above them.
  virtual bool isPage() const { return true; }
  // How long it takes to come in; zero: shown at once.
  virtual Duration transitionDuration() const { return Duration{0}; }
  // How long it takes to go; its entrance's by default.
  virtual Duration reverseTransitionDuration() const { return transitionDuration(); }

  virtual WidgetPtr buildContent(BuildContext& context) = 0;
  // `content` placed for `animation` (0 hidden, 1 shown), with what goes
  // around it (a modal's barrier). It must be placed as given, so that it is
  // not built again. The content itself by default.
  virtual WidgetPtr buildTransitions(BuildContext& context, const Animation<double>& animation, WidgetPtr content);
  // Builds the content again at the next frame (what its builder shows changed).
  void changedContent();
  std::uint64_t contentVersion() const noexcept { return _contentVersion; }

  NavigatorState* navigator() const noexcept { return _navigator; }
  bool isActive() const noexcept { return _navigator != nullptr; }
  bool isCurrent() const;
  bool isFirst() const;
  Future<std::any> popped() const { return _completer.future(); }
  bool completed() const noexcept { return _completer.isCompleted(); }
  // The route's entrance (0 to 1) and exit (back to 0); null until it is pushed.
  const Animation<double>* animation() const noexcept { return _controller.get(); }
  // The focus scope of the route's widgets; it takes the focus when the route
  // is pushed above another.
  FocusScopeNode& focusScope() noexcept { return _focusScope; }

  // Pop guards (PopScope): any guard refusing makes maybePop refuse.
  struct PopGuard {
    std::function<bool()> canPop;
    std::function<void(bool didPop)> onPopInvoked;
  };
  std::uint64_t addPopGuard(PopGuard guard);
  void removePopGuard(std::uint64_t id);
  bool guardsAllowPop() const;
  void notifyPopInvoked(bool didPop) const;

 protected:
  explicit Route(std::string name);

 private:
  friend class NavigatorState;
  void complete(std::any result);
  // What had the focus when this route was covered, given back when it shows again.
  void rememberFocus(FocusNode* node);
  FocusNode* rememberedFocus() const;
  void forgetFocus();

  static std::uint64_t nextId();
  std::string _name;
  std::uint64_t _id;
  NavigatorState* _navigator = nullptr;
  Completer<std::any> _completer;
  std::vector<std::pair<std::uint64_t, PopGuard>> _guards;
  std::uint64_t _nextGuard = 1;
  std::uint64_t _contentVersion = 0;
  std::unique_ptr<AnimationController> _controller;
  FocusScopeNode _focusScope;
  FocusNode* _savedFocus = nullptr;
  std::weak_ptr<void> _savedFocusAlive;  // expires when that node is disposed or destroyed
  std::uint64_t _savedFocusListener = 0;
};

using RoutePtr = std::shared_ptr<Route>;

struct PageRouteOptions {
  std::function<WidgetPtr(BuildContext&)> builder;
  std::string name;
  // The page slides in from the right edge over this time; zero: shown at once.
  Duration transitionDuration = std::chrono::milliseconds(300);
};

// A full-screen page. It comes in sliding from the right edge (and goes back
// there), along a fast-out-slow-in curve.
class PageRoute : public Route {
 public:
  static std::shared_ptr<PageRoute> create(PageRouteOptions options) {
    return std::shared_ptr<PageRoute>(new PageRoute(std::move(options)));
  }
  WidgetPtr buildContent(BuildContext& context) override;
  WidgetPtr buildTransitions(BuildContext& context, const Animation<double>& animation, WidgetPtr content) override;
  Duration transitionDuration() const override { return _options.transitionDuration; }
  // A router refreshes a page it keeps with the builder of its new description;
  // the content is built again only after changedContent().
  void setBuilder(std::function<WidgetPtr(BuildContext&)> builder) { _options.builder = std::move(builder); }

 protected:
  explicit PageRoute(PageRouteOptions options) : Route(options.name), _options(std::move(options)) {}

 private:
  PageRouteOptions _options;
};

namespace detail {
// The value popped, when it is a T; none otherwise (no result, or another type).
template <class T>
Future<std::optional<T>> typedResult(Future<std::any> result) {
  std::any value = co_await result;
  if (auto* typed = std::any_cast<T>(&value)) co_return std::optional<T>(std::move(*typed));
  co_return std::optional<T>();
}
}  // namespace detail

}  // namespace tk
