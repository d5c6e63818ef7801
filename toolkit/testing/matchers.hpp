#pragma once

#include <gmock/gmock.h>

#include <cstddef>
#include <string>

#include "toolkit/testing/finder.hpp"

// GoogleMock matchers over finders:
//   EXPECT_THAT(tk::find::byText("OK"), tk::testing::findsOneWidget());
// A mismatch prints what was found and the widget tree.
namespace tk::testing {

std::string currentWidgetTreeDump();

MATCHER_P2(FindsCount, low, high, "") {
  const auto found = arg.evaluate().size();
  const bool ok = found >= static_cast<std::size_t>(low) && found <= static_cast<std::size_t>(high);
  if (!ok) *result_listener << "found " << found << " for " << arg.description() << "\n" << currentWidgetTreeDump();
  return ok;
}

inline auto findsNothing() { return FindsCount(0, 0); }
inline auto findsOneWidget() { return FindsCount(1, 1); }
inline auto findsWidgets() { return FindsCount(1, static_cast<int>(1 << 30)); }
inline auto findsNWidgets(int n) { return FindsCount(n, n); }

}  // namespace tk::testing
