/*
 * Chooses the route that is showing after each navigator event, filters it through screenName and
 * sends the name to the analytics SDK without waiting for the result.
 */
#include "app/lib/domains/shared/navigation/vorlix_screen_observer.hpp"

#include "app/lib/domains/shared/utils/string_util.hpp"
#include "packages/vorlix_analytics/vorlix_analytics.hpp"
#include "toolkit/async/spawn.hpp"

namespace quorvel {

std::optional<std::string> VorlixScreenObserver::screenName(const tk::Route* route) {
  if (route == nullptr || !route->isPage()) return std::nullopt;
  // Trimming serves the blank test alone: " Home " is reported with its spaces.
  if (StringUtil::trim(route->name()).empty()) return std::nullopt;
  return route->name();
}

void VorlixScreenObserver::_report(const tk::Route* route) {
  auto name = screenName(route);
  if (!name) return;
  // The facade never fails: nothing to wait for.
  tk::spawn(vorlix::VorlixAnalytics::instance().screen(std::move(*name)));
}

void VorlixScreenObserver::didPush(tk::Route& route, tk::Route* /*previous*/) { _report(&route); }
// The popped route is ignored; a null previous gives no report.
void VorlixScreenObserver::didPop(tk::Route& /*route*/, tk::Route* previous) { _report(previous); }
void VorlixScreenObserver::didReplace(tk::Route* newRoute, tk::Route* /*oldRoute*/) { _report(newRoute); }

}  // namespace quorvel
