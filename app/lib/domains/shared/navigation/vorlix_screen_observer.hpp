#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/nav/navigator_observer.hpp"

namespace quorvel {

// Reports screen views to the SDK (vorlix::VorlixAnalytics): the route
// pushed, the route that shows again after a pop, the route that replaced
// another. Only named pages count.
class VorlixScreenObserver final : public tk::NavigatorObserver {
 public:

  void didPush(tk::Route& route, tk::Route* previous) override;
  void didPop(tk::Route& route, tk::Route* previous) override;
  void didReplace(tk::Route* newRoute, tk::Route* oldRoute) override;

  // The name a screen view carries: a page's name when it is not blank;
  // none for sheets, dialogs and unnamed pages.
  static std::optional<std::string> screenName(const tk::Route* route);

 private:
  void _report(const tk::Route* route);
};

}  // namespace quorvel
