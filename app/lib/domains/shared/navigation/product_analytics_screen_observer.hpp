#pragma once

#include "toolkit/nav/navigator_observer.hpp"

namespace quorvel {

// Reports the same screen views as VorlixScreenObserver to product analytics,
// through the process's AnalyticsManager services. It sends the page's name
// alone: locations and their queries (a sign-in link carries a password)
// never leave the app.
class ProductAnalyticsScreenObserver final : public tk::NavigatorObserver {
 public:
  void didPush(tk::Route& route, tk::Route* previous) override;
  void didPop(tk::Route& route, tk::Route* previous) override;
  void didReplace(tk::Route* newRoute, tk::Route* oldRoute) override;

 private:
  static void _report(const tk::Route* route);
};

}  // namespace quorvel
