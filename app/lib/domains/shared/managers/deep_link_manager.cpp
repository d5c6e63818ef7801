#include "app/lib/domains/shared/managers/deep_link_manager.hpp"

#include <algorithm>
#include <exception>

#include "platform/plugins/app_links.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

struct DeepLinkParts {
  std::string_view path;
  std::optional<std::string_view> query;
};

// The generic split of RFC 3986 (appendix B): [scheme ":"] ["//" authority]
// path ["?" query] ["#" fragment]. curl's URL parser is no help here: it reads
// the first segment of "quorvel:///share/42" as a host.
DeepLinkParts deepLinkParts(std::string_view link) {
  DeepLinkParts parts;
  auto rest = link.substr(0, link.find('#'));
  if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
    parts.query = rest.substr(mark + 1);
    rest = rest.substr(0, mark);
  }
  if (const auto colon = rest.find(':'); colon != std::string_view::npos && colon > 0 && colon < rest.find('/')) {
    rest.remove_prefix(colon + 1);
  }
  if (rest.starts_with("//")) {
    const auto pathStart = rest.find('/', 2);
    rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
  }
  parts.path = rest;
  return parts;
}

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
  _started = true;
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
        manager->_handleDeepLink(link);
        manager->_tellLocation(link);
      },
      [](std::exception_ptr error) {
        tk::Log::console("[DeepLink] a link could not be read: {}", tk::describeException(error));
      });
}

void DeepLinkManager::_handleDeepLink(const std::string& link) {
  const auto path = deepLinkParts(link).path;
  for (const auto& [pattern, handler] : _routes) {
    auto params = _matchRouteWithParams(path, pattern);
    if (!params) continue;
    // A handler that throws must not end the subscription, which would drop
    // every later link.
    try {
      handler(link, *params);
    } catch (...) {
      tk::Log::console("[DeepLink] the {} link failed: {}", pattern, tk::describeException(std::current_exception()));
    }
    return;
  }
}

void DeepLinkManager::_tellLocation(const std::string& link) const {
  if (!_locationListener) return;
  try {
    _locationListener(locationOf(link));
  } catch (...) {
    tk::Log::console("[DeepLink] the router could not take a link: {}", tk::describeException(std::current_exception()));
  }
}

std::optional<DeepLinkManager::Params> DeepLinkManager::_matchRouteWithParams(std::string_view path,
                                                                              std::string_view pattern) {
  const auto pathSegments = deepLinkSegments(path);
  const auto patternSegments = deepLinkSegments(pattern);
  if (pathSegments.size() != patternSegments.size()) return std::nullopt;
  Params params;
  for (std::size_t i = 0; i < patternSegments.size(); ++i) {
    const auto segment = patternSegments[i];
    if (segment.starts_with(':')) {
      params.insert_or_assign(std::string(segment.substr(1)), std::string(pathSegments[i]));
    } else if (segment != pathSegments[i]) {
      return std::nullopt;
    }
  }
  return params;
}

std::string DeepLinkManager::locationOf(std::string_view link) {
  const auto parts = deepLinkParts(link);
  std::string location = parts.path.starts_with('/') ? "" : "/";
  location.append(parts.path);
  if (parts.query) location.append("?").append(*parts.query);
  return location;
}

}  // namespace quorvel
