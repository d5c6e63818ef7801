/*
 * Checks geometry, coordinate conversion, touch handling, scenes, background tasks and stored
 * defaults by direct calls, with no event loop. `UIApplication` and `StandardDefaults` are single
 * objects shared by the whole process, so their tests reset them before use. The other tests build
 * the objects they need.
 */
#include <gtest/gtest.h>

#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_gesture_recognizer.hpp"
#include "platform/uikit/ui_window_scene.hpp"

namespace ios {
namespace {

TEST(CGRectTest, IntersectsInsetsAndContains) {
  const auto a = CGRect::make(0, 0, 10, 10);
  EXPECT_EQ(a.intersection(CGRect::make(5, 5, 10, 10)), CGRect::make(5, 5, 5, 5));
  EXPECT_TRUE(a.intersection(CGRect::make(20, 0, 1, 1)).isNull());
  // Rectangles that only share an edge meet in one of zero width at x = 10. That is empty but not
  // null, unlike the disjoint pair above.
  EXPECT_TRUE(a.intersection(CGRect::make(10, 0, 5, 5)).isEmpty());
  // Growing by 1 gives an origin of -1 and a size of 12, so the far edge is at 11. Edges count as
  // contained: a width of 12 fits exactly, while 13 reaches 12 and does not.
  EXPECT_TRUE(a.insetBy(-1, -1).contains(CGRect::make(-1, -1, 12, 12)));
  EXPECT_FALSE(a.insetBy(-1, -1).contains(CGRect::make(-1, -1, 13, 12)));
  // Across, 0.5 to 2.5 becomes 0 to 3; down, 1.2 to 3.2 becomes 1 to 4. Both sides are 3 long
  // though the original ones are 2.
  EXPECT_EQ(CGRect::make(0.5, 1.2, 2, 2).integral(), CGRect::make(0, 1, 3, 3));
}

TEST(UIViewTest, ConvertsThroughFramesAndScrolledBounds) {
  // The window starts at y = 20, so window and screen coordinates differ and a mix-up would show.
  auto window = std::make_shared<UIWindow>(CGRect::make(0, 20, 390, 800));
  auto scroll = std::make_shared<UIView>(CGRect::make(10, 100, 300, 300));
  scroll->setBoundsOrigin({0, 40});
  auto label = std::make_shared<UIView>(CGRect::make(5, 60, 50, 10));
  window->addSubview(scroll);
  scroll->addSubview(label);
  // Across, 5 + 10 = 15. Down, 60 - 40 + 100 = 120, as the scrolled bounds origin is taken off
  // before the frame's origin is added.
  EXPECT_EQ(label->convertRect(label->bounds(), window.get()), CGRect::make(15, 120, 50, 10));
  // Without a target view the result is in screen coordinates, so the window's own 20 is added:
  // 120 + 20 = 140.
  EXPECT_EQ(label->convertPoint({0, 0}, nullptr), (CGPoint{15, 140}));
  EXPECT_EQ(window->convertPoint({15, 120}, label.get()), (CGPoint{0, 0}));
  EXPECT_EQ(label->window(), window.get());
  label->removeFromSuperview();
  EXPECT_EQ(label->window(), nullptr);
  EXPECT_TRUE(scroll->subviews().empty());
}

// Fails at the first lifted touch, which leaves it in a state other than `possible`. Its `reset`
// only counts, so the return to `possible` checked below has to come from outside this class.
class CountingRecognizer : public UIGestureRecognizer {
 public:
  void touchesEnded(const std::vector<const UITouch*>&) override { setState(State::failed); }
  void reset() override { ++resets; }
  int resets = 0;
};

TEST(UIWindowTest, ResetsRecognizersOnceTheLastTouchIsUp) {
  auto window = std::make_shared<UIWindow>(CGRect::make(0, 0, 100, 100));
  auto recognizer = std::make_shared<CountingRecognizer>();
  window->addGestureRecognizer(recognizer);
  UITouch a(window.get(), {1, 1});
  UITouch b(window.get(), {2, 2});
  window->sendTouchesBegan({&a, &b});
  window->sendTouchesEnded({&a});
  // The recognizer has already failed, but touch `b` is still down, so the reset has to wait.
  EXPECT_EQ(recognizer->resets, 0);
  window->sendTouchesEnded({&b});
  EXPECT_EQ(recognizer->resets, 1);
  EXPECT_EQ(recognizer->state(), UIGestureRecognizer::State::possible);
  window->removeGestureRecognizer(recognizer.get());
  EXPECT_EQ(recognizer->view(), nullptr);
}

TEST(UIApplicationTest, FindsTheActiveSceneAndItsKeyWindow) {
  auto& app = UIApplication::shared();
  app.reset();
  auto inactive = std::make_shared<UIWindowScene>();
  inactive->setActivationState(UIScene::ActivationState::foregroundInactive);
  auto active = std::make_shared<UIWindowScene>();
  active->setActivationState(UIScene::ActivationState::foregroundActive);
  // A plain scene and an inactive window scene are connected first, so the search has to pass over
  // both to reach the active one.
  app.connectScene(std::make_shared<UIScene>());
  app.connectScene(inactive);
  app.connectScene(active);
  EXPECT_EQ(app.activeWindowScene(), active);
  auto first = std::make_shared<UIWindow>();
  auto second = std::make_shared<UIWindow>();
  active->addWindow(first);
  active->addWindow(second);
  // Adding a window doesn't make it key; that takes `makeKeyAndVisible`, and the last window to
  // call it takes over from the one before.
  EXPECT_EQ(active->keyWindow(), nullptr);
  first->makeKeyAndVisible();
  second->makeKeyAndVisible();
  EXPECT_EQ(active->keyWindow(), second);
  EXPECT_FALSE(first->isKeyWindow());

  std::vector<UIApplication::State> seen;
  const auto id = app.addStateObserver([&](UIApplication::State s) { seen.push_back(s); });
  app.setApplicationState(UIApplication::State::background);
  // Setting the same state again isn't reported, and the later change to `active` comes after the
  // observer is removed, so one entry is expected.
  app.setApplicationState(UIApplication::State::background);
  app.removeStateObserver(id);
  app.setApplicationState(UIApplication::State::active);
  EXPECT_EQ(seen, std::vector<UIApplication::State>{UIApplication::State::background});

  int expired = 0;
  const auto task = app.beginBackgroundTask([&] { ++expired; });
  // Expiry runs the handler once. Ending the task afterwards, even twice, neither runs it again
  // nor takes the count below 0.
  app.expireBackgroundTasks();
  app.endBackgroundTask(task);
  app.endBackgroundTask(task);
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(app.backgroundTaskCount(), 0u);
  app.reset();
}

TEST(StandardDefaultsTest, KeepsDataAndTextApart) {
  auto& defaults = StandardDefaults::standard();
  defaults.reset();
  defaults.setData("k", {1, 2});
  EXPECT_EQ(defaults.data("k"), (StandardDefaults::Data{1, 2}));
  EXPECT_FALSE(defaults.string("k"));
  // Same key, other type: the text takes the place of the data, so the data can no longer be read.
  defaults.setString("k", "v");
  EXPECT_FALSE(defaults.data("k"));
  defaults.removeObject("k");
  EXPECT_FALSE(defaults.string("k"));
}

}  // namespace
}  // namespace ios
