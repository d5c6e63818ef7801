/*
 * Turns locations such as "/users/7" into page lists for a root navigator and for the nested
 * navigators of shells. Navigation requests wait in one queue: runQueue() takes them in order,
 * resolve() runs the redirects and matches the route table, and apply() changes the stack of
 * entries and notifies listeners. The view then rebuilds, and rootPages() turns the stack into
 * pages again. A popped page comes back through popPage(), which edits the same stack, so the
 * stack decides which pages exist. The queue's coroutines hold the router weakly, since it may go
 * while a redirect is awaited.
 */
#include "toolkit/nav/router.hpp"

#include <algorithm>

#include "toolkit/async/spawn.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace tk {

RouteNode::RouteNode(PathRoute route) : _path(std::make_shared<const PathRoute>(std::move(route))) {}
RouteNode::RouteNode(ShellRoute route) : _shell(std::make_shared<const ShellRoute>(std::move(route))) {}

// Throws because a name missing here is not in the matched pattern, which is a mistake in the
// calling code. A query item may simply be absent from a location, so query() answers nullopt
// instead.
const std::string& RouterState::param(std::string_view name) const {
  auto it = pathParameters.find(name);
  if (it == pathParameters.end()) throw std::out_of_range("no path parameter \"" + std::string(name) + "\"");
  return it->second;
}

std::optional<std::string> RouterState::query(std::string_view name) const {
  auto it = queryParameters.find(name);
  if (it == queryParameters.end()) return std::nullopt;
  return it->second;
}

std::string RouterState::wrongExtra(const std::string& wanted) const {
  // The path only: a query may carry what no log or page should show.
  return "The page at " + path + " needs " + wanted + " as its extra" +
         (extra.has_value() ? ", not a " + demangledTypeName(extra.type()) : ", and got none");
}

namespace {

// Empty pieces are skipped: "/a//b/" gives "a" and "b", and "/" gives nothing. A root route
// therefore has zero segments, and so has the location "/" that matches it.
std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < path.size()) {
    auto j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) out.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(std::string_view s, bool plusIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the string, so a "%" cut short at the end, or followed by
    // something other than two hex digits, is copied as it stands. "%2F" gives 2 * 16 + 15 = 47, a
    // "/".
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
      i += 2;
    } else if (plusIsSpace && s[i] == '+') {
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string percentEncode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read unsigned because isalnum() is undefined for most negative values and the
  // shift must give an index from 0 to 15. A "/" is 47: 47 >> 4 is 2 and 47 & 15 is 15, so it
  // becomes "%2F" and does not split the path when the location is matched.
  for (unsigned char c : s) {
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// "/a//b/?x=1#top" → path "/a/b", query "x=1". A location always starts with "/".
std::pair<std::string, std::string> splitLocation(std::string_view location) {
  // The fragment is cut before the query is looked for, so a "?" inside it starts none: "/a#b?c"
  // is path "/a" with an empty query.
  if (auto hash = location.find('#'); hash != std::string_view::npos) location = location.substr(0, hash);
  std::string_view query;
  if (auto q = location.find('?'); q != std::string_view::npos) {
    query = location.substr(q + 1);
    location = location.substr(0, q);
  }
  std::string path;
  for (const auto& seg : splitPath(location)) path += "/" + seg;
  if (path.empty()) path = "/";
  return {path, std::string(query)};
}

// Gives one spelling to compare: resolve() and apply() test these strings for equality, and
// "users/" and "/users?" both become "/users". The query is kept as written, so the same items in
// another order make another location.
std::string normalize(std::string_view location) {
  auto [path, query] = splitLocation(location);
  return query.empty() ? path : path + "?" + query;
}

// A child starting with "/" is absolute and ignores its parent. Otherwise "/" and "users" give
// "/users", without a doubled slash, and "/users" and ":id" give "/users/:id".
std::string joinPath(const std::string& parent, const std::string& child) {
  if (!child.empty() && child.front() == '/') return child;
  if (parent.empty() || parent == "/") return "/" + child;
  return parent + "/" + child;
}

// Tells readers which router they are under and when its location changed.
class RouterScope final : public InheritedWidget {
 public:
  RouterScope(Router* router, std::string location, WidgetPtr child)
      : InheritedWidget(std::move(child)), _router(router), _location(std::move(location)) {}
  Router* router() const noexcept { return _router; }
  const std::string& location() const noexcept { return _location; }
  // This is the coarse test; maybeOf() and locationOf() add their own predicate, so that a reader
  // of one value is not rebuilt for the other.
  bool updateShouldNotify(const InheritedWidget& old) const override {
    const auto& o = static_cast<const RouterScope&>(old);
    return o._router != _router || o._location != _location;
  }

 private:
  Router* _router;
  std::string _location;
};

class RouterView final : public StatefulWidget {
 public:
  explicit RouterView(std::shared_ptr<Router> router) : _router(std::move(router)) {}
  const std::shared_ptr<Router>& router() const noexcept { return _router; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  std::shared_ptr<Router> _router;
};

class RouterViewState final : public State<RouterView> {
 protected:
  void initState() override { listen(); }
  void didUpdateWidget(const RouterView& old) override {
    if (old.router() != widget().router()) {
      // The removal must come first: _listener is an id given by the old router, and listen()
      // overwrites it.
      old.router()->removeListener(_listener);
      listen();
    }
  }
  void dispose() override { widget().router()->removeListener(_listener); }
  WidgetPtr build(BuildContext& /*context*/) override;

 private:
  void listen() {
    std::weak_ptr<StateBase> weak = weak_from_this();
    // Locking the weak pointer keeps this state alive while setState() runs, and makes a call that
    // comes after its end do nothing. The listener must not own the state, or the router would
    // keep it alive.
    _listener = widget().router()->addListener([weak, this] {
      if (auto self = weak.lock(); self && mounted()) setState();
    });
  }
  std::uint64_t _listener = 0;
};

std::shared_ptr<StateBase> RouterView::createState() const { return std::make_shared<RouterViewState>(); }

}  // namespace

Router::Router(Token, RouterOptions options) : _options(std::move(options)) {
  // The table holds raw pointers to the routes described in _options, so those must stay in place
  // and unchanged for as long as the router lives.
  compile(_options.routes, "", {});
}

Router::~Router() {
  if (_refreshListener && _options.refreshListenable) _options.refreshListenable->removeListener(*_refreshListener);
}

std::shared_ptr<Router> Router::create(RouterOptions options) {
  auto router = std::make_shared<Router>(Token{}, std::move(options));
  std::weak_ptr<Router> weak = router;
  if (router->_options.refreshListenable) {
    // The listenable may outlive the router, so its callback holds it weakly; the destructor takes
    // the listener away.
    router->_refreshListener = router->_options.refreshListenable->addListener([weak] {
      if (auto r = weak.lock()) r->refresh();
    });
  }
  // The first navigation waits until make_shared has returned, because runQueue() calls
  // weak_from_this(), which gives an empty pointer inside the constructor.
  router->go(router->_options.launchLocation.value_or(router->_options.initialLocation));
  return router;
}

// Flattens the route tree into rows, a parent before its children and siblings in their given
// order. Each row carries its whole chain of levels, copied per branch so that siblings don't see
// each other. A shell S around "/users" with a child ":id" gives the rows [S, /users] and [S,
// /users, /users/:id]; the shell adds a level but no path and no row of its own.
void Router::compile(const std::vector<RouteNode>& nodes, const std::string& parentPath, std::vector<Level> parents) {
  for (const auto& node : nodes) {
    if (const auto* shell = node.shell()) {
      // The key is made once per shell, so the shell's navigator can be found again and keeps its
      // state when the view is rebuilt.
      _shellKeys.emplace(shell, GlobalKey<NavigatorState>());
      auto levels = parents;
      levels.push_back({.shell = shell});
      compile(shell->routes, parentPath, levels);
      continue;
    }
    const auto* route = node.path();
    const auto full = joinPath(parentPath, route->path);
    auto levels = parents;
    levels.push_back({.route = route, .fullPath = full});
    _table.push_back({levels, splitPath(full)});
    compile(route->routes, full, levels);
  }
}

// The first row that fits wins, so the order of the routes matters: with "/users/:id" listed
// before "/users/new", the location "/users/new" gives the first one with id "new". Returns
// nullopt when no row has the same number of segments and equal literals.
std::optional<Router::Entry> Router::match(const std::string& location, std::any extra) const {
  auto [path, query] = splitLocation(location);
  const auto segments = splitPath(path);
  for (const auto& candidate : _table) {
    if (candidate.segments.size() != segments.size()) continue;
    std::map<std::string, std::string, std::less<>> params;
    bool ok = true;
    for (std::size_t i = 0; i < segments.size() && ok; ++i) {
      const auto& pattern = candidate.segments[i];
      if (!pattern.empty() && pattern.front() == ':') {
        // Decoding comes after the split, so "a%2Fb" stays one segment and yields the value "a/b".
        // A "+" is kept here; only in a query does it mean a space.
        params[pattern.substr(1)] = percentDecode(segments[i], false);
      } else {
        ok = pattern == segments[i];
      }
    }
    if (!ok) continue;
    Entry entry;
    entry.levels = candidate.levels;
    // Each route level matched the location's first segments of its pattern.
    for (auto& level : entry.levels) {
      if (level.route == nullptr) continue;
      // The count of pattern segments tells how much of the location a level covers: at
      // "/users/7/edit", the level "/users/:id" has two, so it matched "/users/7".
      const auto n = splitPath(level.fullPath).size();
      std::string matched;
      for (std::size_t i = 0; i < n; ++i) matched += "/" + segments[i];
      level.matchedLocation = matched.empty() ? "/" : matched;
    }
    const auto& leaf = entry.levels.back();
    auto& st = entry.state;
    st.location = normalize(location);
    st.path = path;
    st.matchedLocation = leaf.matchedLocation;
    st.fullPath = leaf.fullPath;
    st.name = leaf.route->name;
    st.pathParameters = std::move(params);
    std::size_t i = 0;
    // Walks the items between "&" signs, skipping empty ones. "a=1&b" gives a the value "1" and b
    // an empty value; the split is at the first "=", so later ones belong to the value.
    while (i < query.size()) {
      auto j = query.find('&', i);
      if (j == std::string::npos) j = query.size();
      std::string_view item(query.data() + i, j - i);
      if (!item.empty()) {
        auto eq = item.find('=');
        auto key = percentDecode(item.substr(0, eq), true);
        auto value = eq == std::string_view::npos ? std::string() : percentDecode(item.substr(eq + 1), true);
        st.queryParameters.emplace(std::move(key), std::move(value));
      }
      i = j + 1;
    }
    st.extra = std::move(extra);
    return entry;
  }
  return std::nullopt;
}

// An entry without levels is how the rest of the router recognizes an error page, so nothing may
// be added to its levels here.
Router::Entry Router::errorEntry(const std::string& location, std::any extra, std::string error) const {
  Entry entry;
  auto [path, query] = splitLocation(location);
  entry.state.location = normalize(location);
  entry.state.path = path;
  entry.state.matchedLocation = path;
  entry.state.extra = std::move(extra);
  entry.state.error = std::move(error);
  return entry;
}

// The reverse of match() for one named row: "/users/:id" with id "a b" gives "/users/a%20b".
// Parameters the pattern does not use are ignored. A missing parameter or an unknown name throws
// to the caller, before anything is queued.
std::string Router::namedLocation(std::string_view name,
                                  const std::map<std::string, std::string, std::less<>>& params) const {
  for (const auto& candidate : _table) {
    if (candidate.levels.back().route->name != name) continue;
    std::string out;
    for (const auto& seg : candidate.segments) {
      if (!seg.empty() && seg.front() == ':') {
        auto it = params.find(std::string_view(seg).substr(1));
        if (it == params.end()) throw std::invalid_argument("route \"" + std::string(name) + "\" needs " + seg);
        out += "/" + percentEncode(it->second);
      } else {
        out += "/" + seg;
      }
    }
    return out.empty() ? "/" : out;
  }
  throw std::invalid_argument("no route named \"" + std::string(name) + "\"");
}

void Router::go(std::string location, std::any extra) { enqueue({Kind::go, std::move(location), std::move(extra), {}}); }

void Router::goNamed(std::string_view name, const std::map<std::string, std::string, std::less<>>& params,
                     std::any extra) {
  go(namedLocation(name, params), std::move(extra));
}

// The future is taken before the completer moves into the queue. It completes when the pushed
// entry is popped, or with no value when the entry is replaced or dropped with others.
Future<std::any> Router::pushLocation(std::string location, std::any extra) {
  Completer<std::any> completer;
  auto future = completer.future();
  enqueue({Kind::push, std::move(location), std::move(extra), std::move(completer)});
  return future;
}

void Router::replace(std::string location, std::any extra) {
  enqueue({Kind::replace, std::move(location), std::move(extra), {}});
}

void Router::refresh() {
  // One pending refresh is enough: it reads the location when it runs.
  if (std::any_of(_queue.begin(), _queue.end(), [](const Request& r) { return r.kind == Kind::refresh; })) return;
  enqueue({Kind::refresh, {}, {}, {}});
}

// While a run is in progress the request is only queued; the running loop picks it up, so two
// requests never resolve side by side.
void Router::enqueue(Request request) {
  _queue.push_back(std::move(request));
  if (!_running) spawn(runQueue());
}

// Requests are applied in the order they were made, even when the redirects of an earlier one are
// slow. The router is locked anew on each turn and after the wait, and the loop ends quietly when
// it is gone.
Future<void> Router::runQueue() {
  std::weak_ptr<Router> weak = weak_from_this();
  _running = true;
  while (true) {
    auto self = weak.lock();
    if (!self || self->_queue.empty()) break;
    Request request = std::move(self->_queue.front());
    self->_queue.pop_front();
    if (request.kind == Kind::refresh) {
      // With no entry yet there is nothing to check again. Otherwise the location and extra are
      // those of the top entry now, not those at the time refresh() was called.
      if (self->_stack.empty()) continue;
      request.location = self->_location;
      request.extra = self->_stack.back().state.extra;
    }
    self.reset();  // nothing of the router is held while the redirects run
    Entry entry = co_await resolve(weak, request.location, request.extra);
    self = weak.lock();
    if (!self) co_return;
    self->apply(request, std::move(entry));
  }
  if (auto self = weak.lock()) self->_running = false;
}

// Follows redirects until a location settles, then gives its entry; the extra goes along
// unchanged. Failures become error entries rather than exceptions, so the queue goes on. An empty
// Entry is returned when the router is gone, and runQueue() drops it after its own check.
Future<Router::Entry> Router::resolve(std::weak_ptr<Router> weak, std::string location, std::any extra) {
  auto loc = normalize(location);
  std::vector<std::string> seen{loc};
  auto redirected = [&](const std::optional<std::string>& answer, int limit) -> std::optional<std::string> {
    if (!answer) return std::nullopt;
    auto next = normalize(*answer);
    if (next == loc) return std::nullopt;  // an answer equal to its input is no redirect
    // seen starts with the first location, so its size is the number of redirects so far plus one.
    // With a limit of 2, the sizes 1 and 2 let two redirects through and 3 stops the third. Router
    // and route redirects share this count.
    if (std::find(seen.begin(), seen.end(), next) != seen.end() || static_cast<int>(seen.size()) > limit) {
      std::string chain;
      // Paths alone go into the message, which ends up in the log and on the error page; queries
      // are left out.
      for (const auto& s : seen) chain += splitLocation(s).first + " → ";
      throw std::runtime_error("Redirect loop: " + chain + splitLocation(next).first);
    }
    seen.push_back(next);
    return next;
  };
  try {
    while (true) {
      auto self = weak.lock();
      if (!self) co_return Entry{};
      const int limit = self->_options.redirectLimit;
      // The router's own redirect comes before the route's, and runs again after every accepted
      // redirect. It is asked about unknown locations too, so it can send them elsewhere before
      // they count as not found.
      if (self->_options.redirect) {
        RouterState state;
        if (auto m = self->match(loc, extra)) {
          state = m->state;
        } else {
          state = self->errorEntry(loc, extra, {}).state;
          // errorEntry() sets the error even for an empty message, and a set error would tell the
          // redirect that something had already failed.
          state.error.reset();
        }
        // The function is copied because the router, and its options with it, may be destroyed
        // during the wait.
        auto redirect = self->_options.redirect;
        self.reset();
        auto answer = co_await redirect(state);
        self = weak.lock();
        if (!self) co_return Entry{};
        if (auto next = redirected(answer, limit)) {
          loc = *next;
          continue;
        }
      }
      auto entry = self->match(loc, extra);
      if (!entry) co_return self->errorEntry(loc, extra, "Page not found: " + splitLocation(loc).first);
      // Route-level redirects, outermost first.
      std::optional<std::string> next;
      // The levels belong to the local entry, but their route pointers lead into the router's
      // options, so the loop goes on only after the router has been locked again.
      for (const auto& level : entry->levels) {
        if (level.route == nullptr || !level.route->redirect) continue;
        auto redirect = level.route->redirect;
        auto state = entry->state;
        self.reset();
        auto answer = co_await redirect(state);
        self = weak.lock();
        if (!self) co_return Entry{};
        if ((next = redirected(answer, limit))) break;
      }
      // A redirect from a route starts over from the top, as its target has its own levels and
      // must pass the router's redirect as well.
      if (next) {
        loc = *next;
        continue;
      }
      co_return std::move(*entry);
    }
  } catch (const std::exception& e) {
    // The error entry keeps the location reached when the failure happened, which after some
    // redirects is not the one asked for.
    if (auto self = weak.lock()) {
      Log::console("[Router] {}", e.what());
      co_return self->errorEntry(loc, extra, e.what());
    }
  }
  co_return Entry{};
}

// Puts a resolved entry into the stack and tells the view. The fresh id makes the entry's pages
// count as changed, even at the location shown before.
void Router::apply(Request& request, Entry entry) {
  entry.id = _nextEntry++;
  auto completeAll = [](std::vector<Entry>& entries) {
    for (auto& e : entries) {
      if (e.completer && !e.completer->isCompleted()) e.completer->complete(std::any{});
    }
  };
  switch (request.kind) {
    case Kind::refresh:
      // A refresh that ends at the same location leaves the stack alone, pushed pages included.
      // One that is redirected or fails acts as go().
      if (entry.state.location == _location && !entry.state.error) return;
      [[fallthrough]];
    case Kind::go: {
      // A moved-from vector has no promised content, hence the clear. The old entries are
      // completed with no value, so callers waiting on pushed pages don't wait forever.
      auto old = std::move(_stack);
      _stack.clear();
      _stack.push_back(std::move(entry));
      completeAll(old);
      break;
    }
    case Kind::push:
      entry.pushed = true;
      entry.completer = std::move(request.completer);
      _stack.push_back(std::move(entry));
      break;
    case Kind::replace: {
      // With nothing to replace, the entry becomes the base of the stack.
      if (_stack.empty()) {
        _stack.push_back(std::move(entry));
        break;
      }
      std::vector<Entry> old;
      old.push_back(std::move(_stack.back()));
      // The new entry inherits the place of the old one: replacing a pushed page leaves a page
      // that is popped as a whole, not one whose parent levels are shown. Its predecessor's future
      // completes with no value.
      entry.pushed = old.front().pushed;
      _stack.back() = std::move(entry);
      completeAll(old);
      break;
    }
  }
  _location = _stack.back().state.location;
  changed();
}

void Router::changed() { notifyListeners(); }

const RouterState* Router::state() const { return _stack.empty() ? nullptr : &_stack.back().state; }

// Called when a navigator has popped a page and by pop(). The entry is looked up by id, since the
// stack may have changed since the page was made; an id no longer there is ignored.
void Router::popPage(std::uint64_t entryId, std::size_t level, const std::any& result) {
  auto it = std::find_if(_stack.begin(), _stack.end(), [&](const Entry& e) { return e.id == entryId; });
  if (it == _stack.end()) return;
  if (it->pushed || it->levels.empty()) {
    if (_stack.size() == 1) return;
    // The completer is moved out before the erase destroys its entry, and gets the result after
    // the entries above have completed with no value.
    auto completer = std::move(it->completer);
    // Whatever was pushed above the popped page goes with it.
    std::vector<Entry> above(std::make_move_iterator(it + 1), std::make_move_iterator(_stack.end()));
    _stack.erase(it, _stack.end());
    for (auto& e : above) {
      if (e.completer && !e.completer->isCompleted()) e.completer->complete(std::any{});
    }
    if (completer && !completer->isCompleted()) completer->complete(result);
  } else {
    // A nested page of the base location: back to its parent's location.
    std::size_t keep = level;
    while (keep > 0 && it->levels[keep - 1].route == nullptr) --keep;
    // Shell levels just below the popped page are dropped with it, as a shell alone is no page.
    // When no route level is left there is nothing to go back to.
    if (keep == 0) return;
    // At "/users/7/edit?x=1" with levels /users, /users/:id and /users/:id/edit, popping level 2
    // keeps two levels. The location becomes "/users/7" without its query, and id stays because
    // ":id" is in the remaining pattern; popping level 1 would give "/users" and drop it.
    it->levels.resize(keep);
    // The id stays while the state changes, so the revision must move for the remaining pages to
    // be built again.
    ++it->revision;
    auto& leaf = it->levels.back();
    it->state.location = it->state.path = it->state.matchedLocation = leaf.matchedLocation;
    it->state.fullPath = leaf.fullPath;
    it->state.name = leaf.route->name;
    it->state.queryParameters.clear();
    std::erase_if(it->state.pathParameters, [&](const auto& p) {
      return leaf.fullPath.find(":" + p.first) == std::string::npos;
    });
    std::vector<Entry> above(std::make_move_iterator(it + 1), std::make_move_iterator(_stack.end()));
    _stack.erase(it + 1, _stack.end());
    for (auto& e : above) {
      if (e.completer && !e.completer->isCompleted()) e.completer->complete(std::any{});
    }
  }
  _location = _stack.back().state.location;
  changed();
}

// Describes one level of an entry as a navigator page. The builder works on a copy of the state,
// so later changes to the stack reach the screen only through a new page with another revision.
Page Router::pageFor(const Entry& entry, std::size_t level) const {
  std::weak_ptr<const Router> weak = weak_from_this();
  const auto id = entry.id;
  Page page;
  // A page shows its entry's state: built again only when the entry changes.
  page.revision = std::to_string(id) + "." + std::to_string(entry.revision);
  if (entry.levels.empty()) {
    auto state = entry.state;
    auto errorBuilder = _options.errorBuilder;
    page.key = "error:" + std::to_string(id);
    page.transitionDuration = Duration{0};
    page.builder = [state, errorBuilder](BuildContext& c) -> WidgetPtr {
      if (errorBuilder) return errorBuilder(c, state);
      return Text(state.error.value_or("Error"));
    };
  } else {
    const auto& lv = entry.levels[level];
    const auto* route = lv.route;
    auto state = entry.state;
    if (level + 1 < entry.levels.size()) {
      // A parent page shows what it matched, not its child's location.
      state.matchedLocation = lv.matchedLocation;
      state.fullPath = lv.fullPath;
      state.name = route->name;
    }
    // A base page is keyed by what it matched, so going from "/users/7" to "/users/7/edit" keeps
    // the route and state of the "/users/7" page. A pushed page is keyed by its entry, so the same
    // location can be pushed twice.
    page.key = entry.pushed ? "pushed:" + std::to_string(id) : lv.matchedLocation;
    page.name = route->pageName.value_or(route->name.empty() ? lv.fullPath : route->name);
    page.transitionDuration = route->noTransition ? Duration{0} : Duration{std::chrono::milliseconds(300)};
    auto errorBuilder = _options.errorBuilder;
    // Only a wrong extra is turned into an error page here; other exceptions from the builder pass
    // through.
    page.builder = [route, state, errorBuilder](BuildContext& c) -> WidgetPtr {
      try {
        return route->builder ? route->builder(c, state) : nullptr;
      } catch (const ExtraTypeError& e) {
        // A wrong extra is a caller's fault: shown as the error page, never a crash.
        Log::console("[Router] {}", e.what());
        auto errorState = state;
        errorState.error = e.what();
        if (errorBuilder) return errorBuilder(c, errorState);
        return Text(e.what());
      }
    };
  }
  // The page is held by a navigator and must not keep the router alive, hence the weak pointer.
  // The cast is needed because this method is const while a pop changes the stack.
  page.onPop = [weak, id, level](const std::any& result) {
    if (auto self = std::const_pointer_cast<Router>(weak.lock())) self->popPage(id, level, result);
  };
  return page;
}

// Shares the stack's pages out between the root navigator and the shells. With levels [S, /users,
// /users/:id] at "/users/7", the root gets one page for S, and S gets the pages "/users" and
// "/users/7".
std::vector<Page> Router::rootPages(
    std::function<WidgetPtr(const ShellRoute&, const RouterState&, std::vector<Page>)> shellPage) const {
  std::vector<Page> root;
  std::vector<std::pair<const ShellRoute*, std::vector<Page>>> shells;
  // The state a shell shows, and the entry it comes from (for its revision).
  std::vector<std::pair<const ShellRoute*, RouterState>> shellStates;
  std::vector<std::string> shellRevisions;
  auto shellIndex = [&](const ShellRoute* s) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < shells.size(); ++i) {
      if (shells[i].first == s) return i;
    }
    return std::nullopt;
  };
  for (const auto& entry : _stack) {
    if (entry.levels.empty()) {
      root.push_back(pageFor(entry, 0));
      continue;
    }
    // A base entry shows every level that has a builder, so its parents lie beneath it. A pushed
    // entry shows its last level alone, above whatever is there already.
    for (std::size_t i = entry.pushed ? entry.levels.size() - 1 : 0; i < entry.levels.size(); ++i) {
      const auto& lv = entry.levels[i];
      if (lv.route == nullptr || !lv.route->builder) continue;
      const ShellRoute* shell = nullptr;
      // The nearest shell above the level takes the page, unless the route asks for the root
      // navigator.
      if (!lv.route->onRootNavigator) {
        for (std::size_t k = i; k-- > 0;) {
          if (entry.levels[k].shell != nullptr) {
            shell = entry.levels[k].shell;
            break;
          }
        }
      }
      if (shell == nullptr) {
        root.push_back(pageFor(entry, i));
        continue;
      }
      auto index = shellIndex(shell);
      if (!index) {
        shells.emplace_back(shell, std::vector<Page>{});
        shellStates.emplace_back(shell, entry.state);
        shellRevisions.emplace_back();
        index = shells.size() - 1;
        // The shell's page takes its place among the root pages now, at its first inner page, and
        // gets its builder below. Its key is the shell's address, which stays the same between
        // builds and so keeps the shell's route.
        Page page;
        page.key = "shell:" + std::to_string(reinterpret_cast<std::uintptr_t>(shell));
        page.transitionDuration = Duration{0};
        root.push_back(std::move(page));
      }
      shells[*index].second.push_back(pageFor(entry, i));
      // The last entry with a page in the shell wins, so the shell is built with the state of its
      // topmost page.
      shellStates[*index].second = entry.state;
      shellRevisions[*index] = std::to_string(entry.id) + "." + std::to_string(entry.revision);
    }
  }
  // Shell pages are built once their own pages are known.
  for (auto& page : root) {
    if (page.key.rfind("shell:", 0) != 0) continue;
    for (std::size_t i = 0; i < shells.size(); ++i) {
      if (page.key != "shell:" + std::to_string(reinterpret_cast<std::uintptr_t>(shells[i].first))) continue;
      // Built again when its state or its own pages change, not for a page above it.
      std::string revision = shellRevisions[i];
      // For entry 4 at revision 1 showing "/users", this reads "4.1|/users=4.1". A page pushed on
      // the root navigator adds nothing to it, so the shell below is not built again.
      for (const auto& inner : shells[i].second) revision += "|" + inner.key + "=" + inner.revision.value_or("*");
      page.revision = std::move(revision);
      auto built = shellPage(*shells[i].first, shellStates[i].second, shells[i].second);
      page.builder = [built](BuildContext&) { return built; };
    }
  }
  return root;
}

// Finds the innermost shell of the top entry. The answer is null when its last route sits on the
// root navigator, where a shell's navigator lies underneath.
const ShellRoute* Router::topShell() const {
  if (_stack.empty() || _stack.back().levels.empty()) return nullptr;
  const auto& levels = _stack.back().levels;
  if (levels.back().route != nullptr && levels.back().route->onRootNavigator) return nullptr;
  for (std::size_t k = levels.size(); k-- > 0;) {
    if (levels[k].shell != nullptr) return levels[k].shell;
  }
  return nullptr;
}

// A sheet or dialog on the root navigator can go, and so can the top of several entries. A single
// entry needs a second level with a builder, since levels without one show no page to return to.
bool Router::canPop() const {
  if (auto* nav = rootNavigator(); nav != nullptr && nav->topRoute() != nullptr && !nav->topRoute()->isPage()) {
    return true;
  }
  if (_stack.size() > 1) return true;
  if (_stack.empty()) return false;
  int pages = 0;
  for (const auto& lv : _stack.front().levels) pages += lv.route != nullptr && lv.route->builder ? 1 : 0;
  return pages > 1;
}

bool Router::pop(std::any result) {
  // Sheets and dialogs first, on the root navigator then on the shells'.
  if (auto* nav = rootNavigator(); nav != nullptr && nav->topRoute() != nullptr) {
    // A sheet or dialog is not in the router's stack, so its own navigator pops it and completes
    // its future with the result.
    if (!nav->topRoute()->isPage()) return nav->pop(std::move(result));
    if (const auto* shell = topShell()) {
      auto* inner = shellKey(*shell).currentState();
      if (inner != nullptr && inner->topRoute() != nullptr && !inner->topRoute()->isPage()) {
        return inner->pop(std::move(result));
      }
    }
  }
  if (_stack.empty()) return false;
  auto& top = _stack.back();
  // These entries leave as a whole, through the router's stack rather than the navigator:
  // popPage() notifies, and the view hands the navigators a shorter list. The last remaining entry
  // is kept.
  if (top.pushed || top.levels.empty()) {
    if (_stack.size() == 1) return false;
    popPage(top.id, top.levels.empty() ? 0 : top.levels.size() - 1, result);
    return true;
  }
  std::size_t last = top.levels.size();
  while (last > 0 && (top.levels[last - 1].route == nullptr || !top.levels[last - 1].route->builder)) --last;
  std::size_t below = last - 1;
  while (below > 0 && (top.levels[below - 1].route == nullptr || !top.levels[below - 1].route->builder)) --below;
  if (last == 0 || below == 0) return false;
  popPage(top.id, last - 1, result);
  return true;
}

WidgetPtr Router::view() { return RouterView(shared_from_this()); }

Router* Router::maybeOf(BuildContext& context) {
  const auto* scope = context.getInheritedWidgetOfExactType<RouterScope>();
  if (scope == nullptr) return nullptr;
  // Only another router matters to its reader, not another location.
  Router* router = scope->router();
  // The scope was first read without depending on it; this call adds the dependency, with a test
  // against the router found now.
  context.dependOnInheritedWidgetOfExactType<RouterScope>(
      [router](const RouterScope& now) { return now.router() != router; });
  return router;
}

// Unlike maybeOf(), this makes the reader depend on the location, so it is built again after each
// change of it. Without a router above, the result is an empty string.
std::string Router::locationOf(BuildContext& context) {
  const auto* scope = context.getInheritedWidgetOfExactType<RouterScope>();
  if (scope == nullptr) return {};
  std::string seen = scope->location();
  context.dependOnInheritedWidgetOfExactType<RouterScope>(
      [seen](const RouterScope& now) { return now.location() != seen; });
  return seen;
}

Router& Router::of(BuildContext& context) {
  auto* router = maybeOf(context);
  if (router == nullptr) throw std::logic_error("Router::of: no router above this widget");
  return *router;
}

namespace {
// Runs after every change the router reports and derives the whole page list anew. Keys and
// revisions let the navigators keep the routes and contents that did not change.
WidgetPtr RouterViewState::build(BuildContext& /*context*/) {
  auto& router = *widget().router();
  auto pages = router.rootPages([&router](const ShellRoute& shell, const RouterState& state, std::vector<Page> pages) {
    // The Builder puts off the shell's own builder until the page is built, when there is a
    // context inside the root navigator to give it. A shell without a builder shows its navigator
    // bare.
    return WidgetPtr(Builder([&shell, state, pages = std::move(pages), &router](BuildContext& c) -> WidgetPtr {
      auto navigator = Navigator({.pages = pages, .observers = shell.observers}, router.shellKey(shell));
      return shell.builder ? shell.builder(c, state, navigator) : WidgetPtr(navigator);
    }));
  });
  // The scope sits above the root navigator, so pages of the root and of the shells alike find the
  // router. The fixed root key lets canPop() and pop() reach this navigator's state.
  return RouterScope(&router, router.location(),
                     Navigator({.pages = std::move(pages), .observers = router.options().observers}, router.rootKey()));
}
}  // namespace

}  // namespace tk
