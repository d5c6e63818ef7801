#pragma once

#include "toolkit/nav/route.hpp"

namespace tk {

// Hears a navigator's changes. `previous` is the route below the pushed one,
// or, for a pop, the route that shows again; either may be null.
class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(Route& /*route*/, Route* /*previous*/) {}
  virtual void didPop(Route& /*route*/, Route* /*previous*/) {}
  virtual void didReplace(Route* /*newRoute*/, Route* /*oldRoute*/) {}
  virtual void didRemove(Route& /*route*/, Route* /*previous*/) {}
};

}  // namespace tk
