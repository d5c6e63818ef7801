/*
 * Checks that mask flags put on declarative nodes reach the replay masker. A hosting view is laid
 * out inside a window, which gives the flagged nodes marker views, and the masker then walks the
 * window and returns rectangles in window coordinates. The tests look at the markers themselves,
 * at the collected masks, and at a marker that survives a change of the tree.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"
#include "frameworks/vorlix_analytics/vorlix_mask_marker_view.hpp"
#include "platform/uikit/ui_hosting_controller.hpp"
#include "platform/uikit/ui_window.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace vorlix::native {
namespace {

tk::WidgetPtr at(double left, double top, double width, double height, tk::WidgetPtr child) {
  // The two unset fields leave the position to `left` and `top` and the size to `width` and
  // `height`.
  return tk::Positioned({left, top, std::nullopt, std::nullopt, width, height}, std::move(child));
}

ios::CGRect rect(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

class HostedMaskTest : public ::testing::Test {
 protected:
  tk::testing::WidgetTester tester;
  std::shared_ptr<ios::UIWindow> window = std::make_shared<ios::UIWindow>(rect(0, 0, 390, 844));
  const ReplayMasker::WallTime now = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);

  // A text, a masked plain box and an unmasked text, in a hosting view at
  // (10, 20) of the window.
  std::shared_ptr<ios::UIHostingView> hostSample() {
    // The controller is gone when this returns; the window and the returned pointer keep its view
    // alive. Layout is run by hand so that the markers are in place before a test looks for them.
    ios::UIHostingController controller(tk::Stack({
        at(0, 0, 200, 40, tk::Text("Secret")),
        at(0, 40, 120, 30, vorlixMask(tk::SizedBox({}))),
        at(0, 70, 200, 40, vorlixUnmask(tk::Text("Public"))),
    }));
    controller.view()->setFrame(rect(10, 20, 300, 200));
    window->addSubview(controller.view());
    controller.view()->layoutSubviews();
    return controller.view();
  }
};

TEST_F(HostedMaskTest, MarkersAreFlaggedViewsOverTheirNodes) {
  auto view = hostSample();
  std::vector<std::pair<ios::CGRect, VorlixMaskFlag>> markers;
  for (const auto& sub : view->subviews()) {
    if (!dynamic_cast<const VorlixMaskMarkerView*>(sub.get())) continue;
    EXPECT_FALSE(sub->isUserInteractionEnabled());
    // The frame is relative to the hosting view, so the (10, 20) offset does not appear in it.
    // `value` throws, and so fails the test, if a marker carries no flag.
    markers.emplace_back(sub->frame(), ReplayMasker::replayMaskFlag(*sub).value());
  }
  EXPECT_EQ(markers, (std::vector<std::pair<ios::CGRect, VorlixMaskFlag>>{
                         {rect(0, 40, 120, 30), VorlixMaskFlag::mask},
                         {rect(0, 70, 200, 40), VorlixMaskFlag::unmask},
                     }));
}

TEST_F(HostedMaskTest, TheWalkMasksHostedTextAndMarkedNodesButNotUnmaskedOnes) {
  auto view = hostSample();
  struct Case {
    bool maskAllText;
    std::vector<ios::CGRect> expected;
  };
  // Rectangles are in window points: the marker at (0, 40) in a view at (10, 20) gives (10, 60),
  // and the text at (0, 0) gives (10, 20). With `maskAllText` off, the explicit mark still counts.
  const Case cases[] = {
      // The marked node first (masks lead), then the text; the unmasked text is dropped.
      {true, {rect(10, 60, 120, 30), rect(10, 20, 200, 40)}},
      {false, {rect(10, 60, 120, 30)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplayMasker::collectMasks(*window, c.maskAllText, true, now), c.expected)
        << "maskAllText " << c.maskAllText;
  }
}

TEST_F(HostedMaskTest, AKeptMarkerTakesTheNodesNewFlag) {
  ios::UIHostingController controller(tk::Stack({at(0, 0, 100, 20, vorlixUnmask(tk::Text("Name")))}));
  controller.view()->setFrame(rect(0, 0, 300, 100));
  window->addSubview(controller.view());
  controller.view()->layoutSubviews();
  // Held on to so that the check below can compare identity and not just position.
  const auto marker = controller.view()->subviews().back();

  controller.setRootView(tk::Stack({at(0, 0, 100, 20, vorlixMask(tk::Text("Name")))}));
  controller.view()->layoutSubviews();
  // The same view object is reused, so its maker does not run again and the new flag can arrive
  // only through the update step.
  EXPECT_EQ(controller.view()->subviews().back(), marker);
  EXPECT_EQ(ReplayMasker::replayMaskFlag(*marker), VorlixMaskFlag::mask);
  // Text masking is off, so the rectangle can come only from the marker's new flag. The host sits
  // at the window's origin, which leaves the frame unshifted.
  EXPECT_EQ(ReplayMasker::collectMasks(*window, false, false, now), (std::vector<ios::CGRect>{rect(0, 0, 100, 20)}));
}

}  // namespace
}  // namespace vorlix::native
