/*
 * Splits each incoming link into path and query, runs the handler of the first route whose pattern
 * fits the path, and for links after launch also passes the location on to the router. Routes are
 * compared segment by segment, with the parts still percent-encoded. Routes belong in place before
 * init, since the launch link is matched once, as soon as the host gives it. Exceptions from
 * handlers and from the location listener are caught here, so they do not reach the link stream.
 */
#include "app/lib/domains/shared/managers/deep_link_manager.hpp"

#include <glib.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "platform/plugins/app_links.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

struct DeepLinkParts {
  std::string path;
  // Empty and absent differ: "/a?" has an empty query, "/a" has none.
  std::optional<std::string> query;
};

// GLib's generic split of a URI reference (RFC 3986): [scheme ":"] ["//"
// authority] path ["?" query] ["#" fragment], the parts left percent-encoded
// (a raw space or other byte outside printable ASCII comes back as its
// escape). Nothing for a text that is not a URI reference.
std::optional<DeepLinkParts> deepLinkParts(std::string_view link) {
  // GLib reads the text up to the first null character, so a link with one inside would be judged
  // by its beginning alone.
  if (link.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(link);
  gchar* path = nullptr;
  gchar* query = nullptr;
  const bool split = g_uri_split(text.c_str(), G_URI_FLAGS_ENCODED, nullptr, nullptr, nullptr, nullptr, &path, &query,
                                 nullptr, nullptr) != FALSE;
  // GLib allocates both strings and leaves them to the caller. They are owned before the first
  // return and before the copies below, which may throw; g_free accepts null.
  const std::unique_ptr<gchar, decltype(&g_free)> ownedPath(path, g_free);
  const std::unique_ptr<gchar, decltype(&g_free)> ownedQuery(query, g_free);
  if (!split) return std::nullopt;
  DeepLinkParts parts{.path = path != nullptr ? path : ""};
  if (query != nullptr) parts.query = query;
  return parts;
}

// Empty segments are kept: "/share/42" gives "", "share" and "42", and a trailing slash adds a
// fourth, empty one. An empty path gives one empty segment.
std::vector<std::string_view> deepLinkSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  for (std::size_t start = 0;;) {
    const auto slash = path.find('/', start);
    segments.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return segments;
    start = slash + 1;
  }
}

}  // namespace

std::shared_ptr<DeepLinkManager> DeepLinkManager::create(std::shared_ptr<platform::plugins::AppLinks> appLinks) {
  return std::make_shared<DeepLinkManager>(std::move(appLinks));
}

DeepLinkManager::DeepLinkManager(std::shared_ptr<platform::plugins::AppLinks> appLinks)
    : _appLinks(std::move(appLinks)) {}

DeepLinkManager& DeepLinkManager::registerRoute(std::string pattern, Handler handler) {
  const auto known = std::find_if(_routes.begin(), _routes.end(), [&](const auto& route) { return route.first == pattern; });
  if (known != _routes.end()) {
    known->second = std::move(handler);
  } else {
    _routes.emplace_back(std::move(pattern), std::move(handler));
  }
  return *this;
}

tk::Future<void> DeepLinkManager::init() {
  if (_started) return tk::Future<void>::value();
  // Set before the first wait, so a second call made while the launch link is still being read
  // returns at once and no second subscription is made.
  _started = true;
  // The coroutine is static and takes a shared pointer, which keeps the manager alive while the
  // host is asked.
  return _init(shared_from_this());
}

tk::Future<void> DeepLinkManager::_init(std::shared_ptr<DeepLinkManager> self) {
  // Whatever becomes of the launch link, later links must still be followed.
  std::optional<std::string> launchLink;
  try {
    launchLink = co_await self->_appLinks->getInitialLink();
  } catch (...) {
    tk::Log::console("[DeepLink] the launch link could not be read: {}", tk::describeException(std::current_exception()));
  }
  if (launchLink) self->_handleDeepLink(*launchLink);

  std::weak_ptr<DeepLinkManager> weak = self;
  self->_subscription = self->_appLinks->uriLinkStream().listen(
      [weak](const std::string& link) {
        auto manager = weak.lock();
        if (!manager) return;
        // The route's handler runs before the router hears of the location, so what the handler
        // stored is already there when the router acts on it.
        manager->_handleDeepLink(link);
        manager->_tellLocation(link);
      },
      [](std::exception_ptr error) {
        tk::Log::console("[DeepLink] a link could not be read: {}", tk::describeException(error));
      });
}

void DeepLinkManager::_handleDeepLink(const std::string& link) {
  const auto parts = deepLinkParts(link);
  if (!parts) {
    // GLib's reason quotes the link, which may hold a password.
    tk::Log::console("[DeepLink] a link that is not an address was ignored");
    return;
  }
  for (const auto& [pattern, handler] : _routes) {
    auto params = _matchRouteWithParams(parts->path, pattern);
    if (!params) continue;
    // A handler that throws must not end the subscription, which would drop
    // every later link.
    try {
      handler(link, *params);
    } catch (...) {
      tk::Log::console("[DeepLink] the {} link failed: {}", pattern, tk::describeException(std::current_exception()));
    }
    // The first match ends the search even when its handler threw; no later pattern gets the link.
    return;
  }
}

void DeepLinkManager::_tellLocation(const std::string& link) const {
  if (!_locationListener) return;
  // Does not depend on a route having matched: a link no pattern fits still reaches the router.
  auto location = locationOf(link);
  if (!location) return;
  try {
    _locationListener(*location);
  } catch (...) {
    tk::Log::console("[DeepLink] the router could not take a link: {}", tk::describeException(std::current_exception()));
  }
}

std::optional<DeepLinkManager::Params> DeepLinkManager::_matchRouteWithParams(std::string_view path,
                                                                              std::string_view pattern) {
  const auto pathSegments = deepLinkSegments(path);
  const auto patternSegments = deepLinkSegments(pattern);
  // Counts must agree, so "/share/42/" does not match "/share/:id": four segments against three.
  if (pathSegments.size() != patternSegments.size()) return std::nullopt;
  Params params;
  for (std::size_t i = 0; i < patternSegments.size(); ++i) {
    const auto segment = patternSegments[i];
    if (segment.starts_with(':')) {
      // For "/share/:id" and "/share/42" this stores "42" under "id". An empty segment matches
      // too: "/share/" gives an empty id, which the handler has to judge. A name used twice keeps
      // the last value.
      params.insert_or_assign(std::string(segment.substr(1)), std::string(pathSegments[i]));
    } else if (segment != pathSegments[i]) {
      return std::nullopt;
    }
  }
  return params;
}

std::optional<std::string> DeepLinkManager::locationOf(std::string_view link) {
  const auto parts = deepLinkParts(link);
  if (!parts) return std::nullopt;
  // A path "share/42" with the query "a=1" becomes "/share/42?a=1", and an empty path becomes "/".
  std::string location = parts->path.starts_with('/') ? "" : "/";
  location.append(parts->path);
  if (parts->query) location.append("?").append(*parts->query);
  return location;
}

}  // namespace quorvel
