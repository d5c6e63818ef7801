#pragma once

#include <memory>
#include <optional>
#include <string>

#include "packages/vorlix_analytics/vorlix_analytics.hpp"
#include "toolkit/nav/navigator_observer.hpp"

namespace quorvel {

// Reports screen views to the SDK: the route pushed, the route that shows
// again after a pop, the route that replaced another. Only named pages count.
class VorlixScreenObserver final : public tk::NavigatorObserver {
 public:
  // Null: nothing is reported.
  explicit VorlixScreenObserver(std::shared_ptr<vorlix::VorlixAnalytics> analytics);

  void didPush(tk::Route& route, tk::Route* previous) override;
  void didPop(tk::Route& route, tk::Route* previous) override;
  void didReplace(tk::Route* newRoute, tk::Route* oldRoute) override;

  // The name a screen view carries: a page's name when it is not blank;
  // none for sheets, dialogs and unnamed pages.
  static std::optional<std::string> screenName(const tk::Route* route);

 private:
  void _report(const tk::Route* route);

  std::shared_ptr<vorlix::VorlixAnalytics> _analytics;
};

}  // namespace quorvel
