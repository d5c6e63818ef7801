/*
 * Checks which tap regions hear a pointer go down inside or outside of them, and in what order.
 * Regions builds the tree and logs the callbacks as strings in one list, so a single comparison
 * covers who heard what and when. The region events come with the down and the surrounding
 * detector's tap with the up, which is why "tap" stands last.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/tap_region.hpp"
#include "toolkit/ui/widgets/text.hpp"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

// Two regions of the group "cells", one of its own, and plain text; a tap
// anywhere is also a tap for the detector around everything.
struct Regions {
  // The callbacks hold a pointer to this object, so it must stay in place and outlive the tree;
  // the tests declare it before the tester.
  std::vector<std::string> events;
  tk::WidgetPtr region(const std::string& name, std::string group, bool enabled = true) {
    return tk::TapRegion({.groupId = std::move(group),
                          .onTapOutside = [this, name] { events.push_back(name + " out"); },
                          .onTapInside = [this, name] { events.push_back(name + " in"); },
                          .enabled = enabled},
                         tk::Text(name));
  }
  tk::WidgetPtr build(bool withOwn = true) {
    // The expected logs follow the order of the children here, so moving one means reordering
    // them.
    tk::WidgetList children{region("a", "cells"), region("b", "cells")};
    // Leaving this out takes a region from the middle of the column; the ones after it must go on
    // reporting under their own names.
    if (withOwn) children.push_back(region("own", ""));
    children.push_back(region("off", "", false));
    children.push_back(tk::TapRegion({.onTapOutside = [this] { events.push_back("ignored out"); },
                                      .onTapInside = [this] { events.push_back("ignored in"); }},
                                     tk::IgnorePointer(tk::Text("ignored"))));
    children.push_back(tk::Text("elsewhere"));
    return tk::GestureDetector({.onTap = [this] { events.push_back("tap"); }}, tk::Column(std::move(children)));
  }
};

TEST(TapRegion, APointerDownIsInsideItsWholeGroupAndOutsideTheRestBeforeTheTap) {
  struct Case {
    std::string target;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"a", {"a in", "b in", "own out", "ignored out", "tap"}},
      {"b", {"a in", "b in", "own out", "ignored out", "tap"}},
      {"own", {"a out", "b out", "own in", "ignored out", "tap"}},
      // What lets pointers through is not inside (nor is anything hit there);
      // a disabled region hears nothing.
      {"ignored", {"a out", "b out", "own out", "ignored out"}},
      {"elsewhere", {"a out", "b out", "own out", "ignored out", "tap"}},
  };
  for (const auto& c : cases) {
    // A fresh log and a fresh tree for each target, so no event carries over into the next case.
    Regions regions;
    WidgetTester tester;
    tester.pumpWidget(regions.build());
    tester.tap(find::byText(c.target));
    EXPECT_THAT(regions.events, ElementsAreArray(c.expected)) << c.target;
  }
}

TEST(TapRegion, ARemovedRegionHearsNothingAndADragStillCountsAtItsDown) {
  Regions regions;
  WidgetTester tester;
  tester.pumpWidget(regions.build());
  // Pumping the second tree removes the region, which then must not report an outside tap.
  tester.pumpWidget(regions.build(false));
  tester.tap(find::byText("elsewhere"));
  EXPECT_THAT(regions.events, ElementsAre("a out", "b out", "ignored out", "tap"));

  // The down decides, whatever the pointer does next.
  regions.events.clear();
  auto gesture = tester.startGesture(find::byText("a"));
  // The log is complete while the pointer is still down.
  EXPECT_THAT(regions.events, ElementsAre("a in", "b in", "ignored out"));
  gesture.moveBy({0, 200});
  gesture.up();
  // Moving 200 px away adds no outside event, and the gesture no longer counts as a tap.
  EXPECT_THAT(regions.events, ElementsAre("a in", "b in", "ignored out"));
}

}  // namespace
