#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class NavigatorState;

// One layer of a navigator: a page, a sheet, a dialog. Its result future
// completes once, with the value given to pop, or with no value when the route
// is removed any other way (barrier, replacement, the router leaving it).
class Route : public std::enable_shared_from_this<Route> {
 public:
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;
  virtual ~Route() = default;

  // The name observers report; empty for unnamed routes.
  const std::string& name() const noexcept { return _name; }
  std::uint64_t id() const noexcept { return _id; }
  // Covers what is below it: the routes under an opaque one are kept offstage.
  virtual bool opaque() const { return true; }
  // Pages and modal routes: the first are what screens are, the others sit above them.
  virtual bool isPage() const { return true; }
  virtual Duration transitionDuration() const { return Duration{0}; }
  // The whole layer: barrier and content for modal routes, the page itself otherwise.
  virtual WidgetPtr buildLayer(BuildContext& context) = 0;

  NavigatorState* navigator() const noexcept { return _navigator; }
  bool isActive() const noexcept { return _navigator != nullptr; }
  bool isCurrent() const;
  bool isFirst() const;
  Future<std::any> popped() const { return _completer.future(); }
  bool completed() const noexcept { return _completer.isCompleted(); }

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

  static std::uint64_t nextId();
  std::string _name;
  std::uint64_t _id;
  NavigatorState* _navigator = nullptr;
  Completer<std::any> _completer;
  std::vector<std::pair<std::uint64_t, PopGuard>> _guards;
  std::uint64_t _nextGuard = 1;
};

using RoutePtr = std::shared_ptr<Route>;

struct PageRouteOptions {
  std::function<WidgetPtr(BuildContext&)> builder;
  std::string name;
  // Zero: shown at once, without a push animation.
  Duration transitionDuration = std::chrono::milliseconds(300);
};

// A full-screen page.
class PageRoute : public Route {
 public:
  static std::shared_ptr<PageRoute> create(PageRouteOptions options) {
    return std::shared_ptr<PageRoute>(new PageRoute(std::move(options)));
  }
  WidgetPtr buildLayer(BuildContext& context) override;
  Duration transitionDuration() const override { return _options.transitionDuration; }
  // A router refreshes a page it keeps with the builder of its new description.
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
