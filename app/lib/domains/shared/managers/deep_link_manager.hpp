#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_subscription.hpp"

namespace platform::plugins {
class AppLinks;
}

namespace quorvel {

// Turns the links that open the app into the app's actions: each link's path
// is matched against the registered patterns ("/share/:id": literal segments
// and ":name" parameters), in registration order, and the first that matches
// gets the link and its parameters. A link that matches nothing is ignored.
//
// Nothing here writes a link or a location into a log line: a link may carry a
// password in its query.
class DeepLinkManager : public std::enable_shared_from_this<DeepLinkManager> {
 public:
  using Params = std::map<std::string, std::string, std::less<>>;
  // May throw: the failure is logged and later links are handled all the same.
  using Handler = std::function<void(const std::string& link, const Params& params)>;
  // Given the router location (path and query) of each later link.
  using LocationListener = std::function<void(const std::string& location)>;

  static std::shared_ptr<DeepLinkManager> create(std::shared_ptr<platform::plugins::AppLinks> appLinks);
  explicit DeepLinkManager(std::shared_ptr<platform::plugins::AppLinks> appLinks);
  DeepLinkManager(const DeepLinkManager&) = delete;
  DeepLinkManager& operator=(const DeepLinkManager&) = delete;

  // A pattern registered again keeps its place and takes the new handler.
  DeepLinkManager& registerRoute(std::string pattern, Handler handler);
  // Hands the launch link to its route, then follows the later links for the
  // life of the manager. Never fails: a launch link the host cannot give is
  // logged, and later links are followed all the same. A second call does
  // nothing.
  tk::Future<void> init();

  // Later links also reach the router, as locations; the launch link reaches
  // it as its launch location instead (`locationOf` the initial link).
  void setLocationListener(LocationListener listener) { _locationListener = std::move(listener); }

  // The router location of `link`: its path (made absolute) and its query,
  // without scheme, authority or fragment, left percent-encoded; nothing for
  // a text that is not a URI reference.
  static std::optional<std::string> locationOf(std::string_view link);

 private:
  static tk::Future<void> _init(std::shared_ptr<DeepLinkManager> self);
  void _handleDeepLink(const std::string& link);
  void _tellLocation(const std::string& link) const;
  static std::optional<Params> _matchRouteWithParams(std::string_view path, std::string_view pattern);

  std::shared_ptr<platform::plugins::AppLinks> _appLinks;
  std::vector<std::pair<std::string, Handler>> _routes;
  LocationListener _locationListener;
  tk::StreamSubscription<std::string> _subscription;
  bool _started = false;
};

}  // namespace quorvel
