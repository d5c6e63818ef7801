/*
 * Presents and dismisses controllers over a window's root and checks the links between them, where
 * their views go and when completions run. The event loop runs on a fake clock, so a transition's
 * time passes only when a test advances it. Links change within the call itself, while completions
 * wait for the loop.
 */
#include "platform/uikit/ui_view_controller.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/uikit/ui_window.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"

namespace ios {
namespace {

using namespace std::chrono_literals;

class ViewControllerTest : public ::testing::Test {
 protected:
  // The root goes into the window first, since that is where the views it presents are expected to
  // appear.
  void SetUp() override { window->setRootViewController(root); }

  // Has to come before `loop`, which is built from it: members are initialised in the order they
  // are declared.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect{{0, 0}, {390, 844}});
  std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
  std::shared_ptr<UIViewController> sheet = std::make_shared<UIViewController>();
};

TEST_F(ViewControllerTest, CompletionsRunInALoopTaskAfterTheTransitionWhenAnimated) {
  struct Case {
    const char* name;
    bool animated;
    std::chrono::milliseconds after;
  };
  // Both rounds use the same sheet, so the second can present it only if the first has cleared
  // both links on dismissal.
  for (const auto& c : {Case{"animated", true, 300ms}, Case{"at once", false, 0ms}}) {
    SCOPED_TRACE(c.name);
    int presented = 0;
    int dismissed = 0;
    root->present(sheet, c.animated, [&] { ++presented; });
    EXPECT_EQ(presented, 0) << "never inside the call";
    // The view is over the window's content at once, at the window's size.
    EXPECT_EQ(window->subviews().back(), sheet->view());
    EXPECT_EQ(sheet->view()->frame().size.width, 390);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), root);
    // Checks both sides of the limit: nothing has run at 299 ms, and the completion has by 300 ms.
    if (c.after > 0ms) {
      clock.advance(c.after - 1ms);
      EXPECT_EQ(presented, 0);
      clock.advance(1ms);
    } else {
      loop.runUntilIdle();
    }
    EXPECT_EQ(presented, 1);

    // The presented one dismisses itself through its presenter.
    sheet->dismiss(c.animated, [&] { ++dismissed; });
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(dismissed, 0);
    clock.advance(c.after);
    loop.runUntilIdle();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
  }
}

// Of three calls only the first is accepted: `root` is already presenting when `other` is tried,
// and `sheet` already has a presenter when `other` tries to show it. The shared counter therefore
// stops at 1.
TEST_F(ViewControllerTest, ASecondPresentationIsRefusedAndItsCompletionNeverRuns) {
  auto other = std::make_shared<UIViewController>();
  int completions = 0;
  root->present(sheet, false, [&] { ++completions; });
  root->present(other, false, [&] { ++completions; });
  // Already presented elsewhere: refused too.
  other->present(sheet, false, [&] { ++completions; });
  loop.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(root->presentedViewController(), sheet);
  EXPECT_EQ(other->view()->superview(), nullptr);
}

TEST_F(ViewControllerTest, DismissingTakesWhatIsPresentedAboveAlong) {
  auto top = std::make_shared<UIViewController>();
  root->present(sheet, false);
  sheet->present(top, false);
  // The chain is root, sheet, top. Dismissing from the bottom has to undo both links and take out
  // both views, though `top` was presented by `sheet` and not by `root`.
  root->dismiss(false);
  loop.runUntilIdle();
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(sheet->presentedViewController(), nullptr);
  EXPECT_EQ(top->view()->superview(), nullptr);
  EXPECT_EQ(sheet->view()->superview(), nullptr);
  EXPECT_EQ(window->subviews().size(), 1u) << "only the root view stays";

  // Nothing to dismiss: the completion still runs.
  bool ran = false;
  root->dismiss(true, [&] { ran = true; });
  clock.advance(300ms);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace ios
