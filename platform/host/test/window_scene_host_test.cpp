/*
 * Checks that a host turns the state of a toolkit page into the UIKit-style objects that native
 * code looks at: an application, a scene, windows, views and touches. The tests change the page
 * through the widget tester or its binding, or feed pointers to the host, and then read the result
 * from the shared application, the main run loop, or the host's scene and window. The application
 * and run loop are shared by the whole process, so each test resets them before the host is built
 * and again after it is gone.
 */
#include "platform/host/window_scene_host.hpp"

#include <gtest/gtest.h>

#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_gesture_recognizer.hpp"
#include "platform/uikit/ui_window.hpp"
#include "platform/uikit/ui_window_scene.hpp"
#include "platform/uikit/view_rasterizer.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace platform::host {
namespace window_scene_host_test {

using Phase = WindowSceneHost::PointerPhase;
using AppState = ios::UIApplication::State;
using Activation = ios::UIScene::ActivationState;

// Every touch the key window hands its recognizers, as "began x,y" lines.
class TouchLog final : public ios::UIGestureRecognizer {
 public:
  std::vector<std::string> lines;
  void touchesBegan(const std::vector<const ios::UITouch*>& t) override { log("began", t); }
  void touchesMoved(const std::vector<const ios::UITouch*>& t) override { log("moved", t); }
  void touchesEnded(const std::vector<const ios::UITouch*>& t) override { log("ended", t); }
  void touchesCancelled(const std::vector<const ios::UITouch*>& t) override { log("cancelled", t); }

 private:
  // Writes one line per touch, so an event with two touches gives two lines. Coordinates are cut
  // to whole points, so 10.9 would read as 10.
  void log(const char* what, const std::vector<const ios::UITouch*>& touches) {
    for (const auto* touch : touches) {
      const auto p = touch->locationIn(nullptr);
      lines.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
  }
};

// A fresh application and run loop before the host connects its scene.
struct FreshApplication {
  // Resets on both ends: the first clears what earlier code in the process left behind, the second
  // leaves nothing for the next test.
  FreshApplication() { reset(); }
  ~FreshApplication() { reset(); }
  static void reset() {
    ios::UIApplication::shared().reset();
    ios::RunLoop::main().reset();
  }
};

struct WindowSceneHostTest : ::testing::Test {
  // Comes first so that it is built before the host and destroyed after it. The host in turn is
  // declared after the tester whose binding it uses.
  FreshApplication fresh;
  tk::testing::WidgetTester tester;
  std::unique_ptr<WindowSceneHost> host = std::make_unique<WindowSceneHost>(tester.binding());
  ios::UIApplication& app = ios::UIApplication::shared();
};

TEST_F(WindowSceneHostTest, TheSceneHasTheSurfaceInAKeyWindowThePagesSize) {
  // An ASSERT, because the checks below read through the scene and the window and mean nothing if
  // the host did not connect them.
  ASSERT_EQ(app.activeWindowScene(), host->scene());
  const auto& window = host->window();
  ASSERT_EQ(host->scene()->windows().size(), 1u);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(window->frame(), ios::CGRect::make(0, 0, 390, 844));
  EXPECT_EQ(window->screenScale(), 3);
  EXPECT_EQ(window->rootView(), host->surface());
  EXPECT_EQ(host->surface()->frame(), window->bounds());

  // Size and pixel ratio change separately. The second step copies the current metrics, so the new
  // size is kept while only the ratio moves from 3 to 2. No widget is pumped: the window follows
  // the metrics alone.
  tester.setSurfaceSize({320, 568});
  tester.binding().setMetrics([&] {
    auto metrics = tester.binding().metrics();
    metrics.devicePixelRatio = 2;
    return metrics;
  }());
  EXPECT_EQ(window->frame(), ios::CGRect::make(0, 0, 320, 568));
  EXPECT_EQ(window->screenScale(), 2);
  EXPECT_EQ(host->surface()->frame(), window->bounds());

  // Destroying the host disconnects its scene, so the application does not keep a scene without an
  // owner.
  host.reset();
  EXPECT_TRUE(app.connectedScenes().empty());
}

TEST_F(WindowSceneHostTest, ApplicationAndSceneFollowThePagesVisibility) {
  struct Case {
    tk::AppLifecycleState page;
    AppState app;
    Activation scene;
  };
  // The order is part of the test: hidden and paused both map to the background and stand next to
  // each other, so four page states give only three notifications.
  const Case cases[] = {
      {tk::AppLifecycleState::inactive, AppState::inactive, Activation::foregroundInactive},
      {tk::AppLifecycleState::hidden, AppState::background, Activation::background},
      {tk::AppLifecycleState::paused, AppState::background, Activation::background},
      {tk::AppLifecycleState::resumed, AppState::active, Activation::foregroundActive},
  };
  std::vector<AppState> heard;
  // The observer checks the scene from inside the notification, which proves the order: the scene
  // changes first, then the application tells its observers.
  app.addStateObserver([&](AppState state) {
    heard.push_back(state);
    // The scene is already where the application is.
    EXPECT_EQ(app.activeWindowScene() != nullptr, state == AppState::active);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(tk::toString(c.page)));
    tester.setLifecycleState(c.page);
    EXPECT_EQ(app.applicationState(), c.app);
    EXPECT_EQ(host->scene()->activationState(), c.scene);
  }
  // Hidden then paused is one move to the background.
  EXPECT_EQ(heard, (std::vector{AppState::inactive, AppState::background, AppState::active}));
}

TEST_F(WindowSceneHostTest, AKeyboardWindowAndAHiddenInputViewWhileTheKeyboardIsUp) {
  auto& binding = tester.binding();
  auto metrics = binding.metrics();
  // The inset gives the keyboard its height: 844 − 336 puts the top of its window at 508.
  metrics.viewInsets.bottom = 336;
  binding.setMetrics(metrics);
  binding.keyboardVisibility().setValue(true);
  const auto& windows = host->scene()->windows();
  ASSERT_EQ(windows.size(), 2u);
  const auto& keyboard = windows[1];
  EXPECT_EQ(keyboard->className(), "UIRemoteKeyboardWindow");
  // The keyboard window lies above the app's window but must not become key, since touches and
  // lookups rely on the app's window being the key one.
  EXPECT_GT(keyboard->windowLevel(), host->window()->windowLevel());
  EXPECT_EQ(keyboard->frame(), ios::CGRect::make(0, 844 - 336, 390, 336));
  EXPECT_TRUE(host->window()->isKeyWindow());
  ASSERT_EQ(host->surface()->subviews().size(), 1u);
  const auto& input = host->surface()->subviews()[0];
  EXPECT_EQ(input->className(), "TkTextInputView");
  EXPECT_TRUE(input->isHidden());

  // The inset is still 336 here, so the visibility flag alone decides whether the keyboard window
  // and the input view exist.
  binding.keyboardVisibility().setValue(false);
  EXPECT_EQ(host->scene()->windows().size(), 1u);
  EXPECT_TRUE(host->surface()->subviews().empty());
}

TEST_F(WindowSceneHostTest, TheSurfaceDrawsTheLastFrameAtTheCapturesScale) {
  // The box covers 100 × 50 points at the top left, which at scale 3 is 300 × 150 pixels of an
  // image of 390 × 3 by 844 × 3.
  tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()},
                              tk::Box({.width = 100, .height = 50, .color = tk::Color(0xFFFF0000)})));
  const auto image = ios::ViewRasterizer::render(*host->window(), 3, true);
  ASSERT_TRUE(image);
  ASSERT_EQ(std::pair(image->width, image->height), std::pair(1170, 2532));
  // Each pixel takes four bytes in the order blue, green, red and one unused, so opaque red reads
  // as 0, 0, 255.
  const auto bgr = [&](int x, int y) {
    const auto* p = &image->bgrx[(std::size_t(y) * image->width + x) * 4];
    return std::tuple(int(p[0]), int(p[1]), int(p[2]));
  };
  EXPECT_EQ(bgr(10, 10), std::tuple(0, 0, 255));
  // The two points lie two pixels inside and two pixels outside the corner at 300,150. That
  // catches a wrong scale without depending on how the edge itself is blended.
  EXPECT_EQ(bgr(298, 148), std::tuple(0, 0, 255));
  EXPECT_NE(bgr(302, 152), std::tuple(0, 0, 255));
}

TEST_F(WindowSceneHostTest, PointersAreTouchesOfTheKeyWindowAndDragsTrack) {
  auto log = std::make_shared<TouchLog>();
  host->window()->addGestureRecognizer(log);
  auto& runLoop = ios::RunLoop::main();

  // A finger that is down but has not moved is not a drag; tracking starts with the move of 40
  // points.
  host->pointer(Phase::down, 1, ios::CGPoint{10, 20});
  EXPECT_FALSE(runLoop.isTracking());
  host->pointer(Phase::move, 1, ios::CGPoint{10, 60});
  EXPECT_TRUE(runLoop.isTracking());
  // A second finger's tap does not end the drag.
  host->pointer(Phase::down, 2, ios::CGPoint{200, 200});
  // An up without a point ends the touch where it was last seen, here at 200,200.
  host->pointer(Phase::up, 2);
  EXPECT_TRUE(runLoop.isTracking());
  // An up with a point moves the touch there first: the log has "ended 10,80" and no "moved" line
  // before it.
  host->pointer(Phase::up, 1, ios::CGPoint{10, 80});
  EXPECT_FALSE(runLoop.isTracking());
  // Unknown pointers and a second down of the same one are ignored.
  host->pointer(Phase::move, 7, ios::CGPoint{1, 1});
  host->pointer(Phase::down, 3, ios::CGPoint{5, 5});
  host->pointer(Phase::down, 3, ios::CGPoint{6, 6});
  host->pointer(Phase::cancel, 3);
  // Pointer 7 was never down and leaves no line. The second down of pointer 3 at 6,6 is not logged
  // and does not move the touch either, as the cancel at 5,5 shows.
  EXPECT_EQ(log->lines, (std::vector<std::string>{"began 10,20", "moved 10,60", "began 200,200", "ended 200,200",
                                                  "ended 10,80", "began 5,5", "cancelled 5,5"}));
  // Each accepted down has been matched by an up or a cancel, so the window's count is back at
  // zero.
  EXPECT_EQ(host->window()->touchesDown(), 0);
}

TEST_F(WindowSceneHostTest, LeavingTheForegroundCancelsTouchesAndTracking) {
  auto log = std::make_shared<TouchLog>();
  host->window()->addGestureRecognizer(log);
  host->pointer(Phase::down, 1, ios::CGPoint{10, 20});
  host->pointer(Phase::move, 1, ios::CGPoint{10, 30});
  // No pointer event comes with this change. The host itself has to cancel the finger that is
  // still down, otherwise the run loop would stay in tracking.
  tester.setLifecycleState(tk::AppLifecycleState::hidden);
  EXPECT_FALSE(ios::RunLoop::main().isTracking());
  EXPECT_EQ(host->window()->touchesDown(), 0);
  // The cancel is reported at the last moved position, 10,30, not where the finger first went
  // down.
  EXPECT_EQ(log->lines.back(), "cancelled 10,30");
  // The finger lifts after its touch was cancelled. The pointer is unknown by then, so the late up
  // adds no line and the recognizer does not see the same touch end twice.
  host->pointer(Phase::up, 1);
  EXPECT_EQ(log->lines.back(), "cancelled 10,30");
}

}  // namespace window_scene_host_test
}  // namespace platform::host
