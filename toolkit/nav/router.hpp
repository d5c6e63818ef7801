#pragma once

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/router_state.hpp"
#include "toolkit/ui/key.hpp"
#include "toolkit/ui/listenable.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

struct PathRoute;
struct ShellRoute;

// One node of a route table: a path route or a shell route.
class RouteNode {
 public:
  RouteNode(PathRoute route);   // NOLINT(google-explicit-constructor)
  RouteNode(ShellRoute route);  // NOLINT(google-explicit-constructor)
  const PathRoute* path() const noexcept { return _path.get(); }
  const ShellRoute* shell() const noexcept { return _shell.get(); }

 private:
  std::shared_ptr<const PathRoute> _path;
  std::shared_ptr<const ShellRoute> _shell;
};

// Answers a location to go to instead, or none to stay.
using RedirectFn = std::function<Future<std::optional<std::string>>(const RouterState&)>;

// A location pattern: literal and `:param` segments. Top-level paths start
// with "/"; nested ones are relative to their parent's.
struct PathRoute {
  std::string path;
  std::string name;  // for pushNamed
  std::function<WidgetPtr(BuildContext&, const RouterState&)> builder;
  RedirectFn redirect;  // after the global redirect
  bool noTransition = false;
  // The page's name for observers: the route's name, else its full pattern;
  // an empty text leaves the page unnamed.
  std::optional<std::string> pageName;
  // Opens on the root navigator, above any shell it is nested in.
  bool onRootNavigator = false;
  std::vector<RouteNode> routes;
};

// Routes shown on a navigator of their own, inside what `builder` wraps around it (tabs).
struct ShellRoute {
  std::function<WidgetPtr(BuildContext&, const RouterState&, WidgetPtr child)> builder;
  std::vector<std::shared_ptr<NavigatorObserver>> observers;
  std::vector<RouteNode> routes;
};

struct RouterOptions {
  std::vector<RouteNode> routes;
  std::string initialLocation = "/";
  // The location a link opened the app with; it takes the initial one's place.
  std::optional<std::string> launchLocation;
  // Runs before every navigation and whenever refreshListenable notifies.
  RedirectFn redirect;
  std::optional<ListenableRef> refreshListenable;
  // Redirects followed for one navigation before it ends on the error page.
  int redirectLimit = 5;
  std::vector<std::shared_ptr<NavigatorObserver>> observers;
  // For unknown locations, redirect loops and pages given a wrong extra.
  std::function<WidgetPtr(BuildContext&, const RouterState&)> errorBuilder;
};

// A URL-path router: a route table, a stack of matched locations, and the
// pages of the root navigator and of shells built from it. Navigations run in
// the order asked, each after the redirects have settled.
class Router : public ChangeNotifier, public std::enable_shared_from_this<Router> {
 public:
  // Starts the navigation to the initial (or launch) location.
  static std::shared_ptr<Router> create(RouterOptions options);
  ~Router() override;

  // The widget showing the router's pages; readers find the router with `of`.
  WidgetPtr view();
  // The router above `context`. Its reader is not built again when the
  // location changes: read it through `locationOf` for that.
  static Router& of(BuildContext& context);
  static Router* maybeOf(BuildContext& context);
  // The location (with its query) shown above `context`; its reader is built
  // again when it changes. Empty without a router.
  static std::string locationOf(BuildContext& context);

  // Replaces the whole stack by `location`.
  void go(std::string location, std::any extra = {});
  void goNamed(std::string_view name, const std::map<std::string, std::string, std::less<>>& params = {},
               std::any extra = {});
  // Opens `location` above the current one; the future has its pop value when it is a T.
  template <class T = std::any>
  Future<std::optional<T>> push(std::string location, std::any extra = {}) {
    return detail::typedResult<T>(pushLocation(std::move(location), std::move(extra)));
  }
  template <class T = std::any>
  Future<std::optional<T>> pushNamed(std::string_view name, std::any extra = {},
                                     const std::map<std::string, std::string, std::less<>>& params = {}) {
    return detail::typedResult<T>(pushLocation(namedLocation(name, params), std::move(extra)));
  }
  Future<std::any> pushLocation(std::string location, std::any extra = {});
  // Replaces the top location.
  void replace(std::string location, std::any extra = {});
  // Closes the topmost thing: a sheet or dialog, else the top page.
  bool pop(std::any result = {});
  bool canPop() const;
  // Runs the redirects again on the current location.
  void refresh();

  // The location with its query; empty until the first navigation settles.
  const std::string& location() const noexcept { return _location; }
  const RouterState* state() const;
  // "/sheets/:id" with `params` filled; std::invalid_argument for an unknown name or a missing value.
  std::string namedLocation(std::string_view name, const std::map<std::string, std::string, std::less<>>& params = {}) const;
  // True while a navigation waits for its redirects.
  bool busy() const noexcept { return _running; }

  NavigatorState* rootNavigator() const { return _rootKey.currentState(); }
  const GlobalKey<NavigatorState>& rootKey() const noexcept { return _rootKey; }
  // The navigator of a shell of the table.
  const GlobalKey<NavigatorState>& shellKey(const ShellRoute& shell) const { return _shellKeys.at(&shell); }
  const RouterOptions& options() const noexcept { return _options; }

  // Only through create().
  class Token {
    friend class Router;
    Token() = default;
  };
  Router(Token, RouterOptions options);

  struct Level {
    const PathRoute* route = nullptr;
    const ShellRoute* shell = nullptr;
    std::string matchedLocation;
    std::string fullPath;
  };
  struct Entry {
    std::uint64_t id = 0;
    std::uint64_t revision = 0;  // counts the changes of its state in place
    bool pushed = false;
    std::vector<Level> levels;
    RouterState state;
    std::optional<Completer<std::any>> completer;
  };
  const std::vector<Entry>& stack() const noexcept { return _stack; }
  std::vector<Page> rootPages(std::function<WidgetPtr(const ShellRoute&, const RouterState&, std::vector<Page>)> shellPage) const;

 private:
  enum class Kind { go, push, replace, refresh };
  struct Request {
    Kind kind;
    std::string location;
    std::any extra;
    std::optional<Completer<std::any>> completer;
  };
  struct Compiled {
    std::vector<Level> levels;  // outermost first
    std::vector<std::string> segments;
  };

  void compile(const std::vector<RouteNode>& nodes, const std::string& parentPath, std::vector<Level> parents);
  std::optional<Entry> match(const std::string& location, std::any extra) const;
  Entry errorEntry(const std::string& location, std::any extra, std::string error) const;
  void enqueue(Request request);
  Future<void> runQueue();
  Future<Entry> resolve(std::weak_ptr<Router> weak, std::string location, std::any extra);
  void apply(Request& request, Entry entry);
  void popPage(std::uint64_t entryId, std::size_t level, const std::any& result);
  Page pageFor(const Entry& entry, std::size_t level) const;
  void changed();
  const ShellRoute* topShell() const;

  RouterOptions _options;
  std::vector<Compiled> _table;
  std::vector<Entry> _stack;
  std::string _location;
  std::deque<Request> _queue;
  bool _running = false;
  std::uint64_t _nextEntry = 1;
  std::optional<std::uint64_t> _refreshListener;
  GlobalKey<NavigatorState> _rootKey;
  std::map<const ShellRoute*, GlobalKey<NavigatorState>> _shellKeys;
};

}  // namespace tk
