/*
 * Turns navigator events into screen views: each callback picks the route that is now showing, and
 * one shared step takes its name by VorlixScreenObserver's rule, so both observers skip the same
 * routes.
 */
#include "app/lib/domains/shared/navigation/product_analytics_screen_observer.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/navigation/vorlix_screen_observer.hpp"

namespace quorvel {

void ProductAnalyticsScreenObserver::_report(const tk::Route* route) {
  auto name = VorlixScreenObserver::screenName(route);
  if (!name) return;
  // Looked up at each report; without the service the view is dropped, not queued.
  if (auto analytics = AnalyticsManager::instance().services().productAnalytics) {
    analytics->screen(std::move(*name), std::nullopt);
  }
}

void ProductAnalyticsScreenObserver::didPush(tk::Route& route, tk::Route* /*previous*/) { _report(&route); }
void ProductAnalyticsScreenObserver::didPop(tk::Route& /*route*/, tk::Route* previous) { _report(previous); }
void ProductAnalyticsScreenObserver::didReplace(tk::Route* newRoute, tk::Route* /*oldRoute*/) { _report(newRoute); }

}  // namespace quorvel
