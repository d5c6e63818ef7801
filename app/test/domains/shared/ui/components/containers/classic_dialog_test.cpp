// The confirmation dialog and its launcher: layout of the buttons, one run of
// the action, closing only its own route, and a failing action.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_dialog.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_dialog_launcher.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/ui/components/containers/dialog_wrapper.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::classic_dialog_test {

using tk::testing::findsNothing;
using tk::testing::findsNWidgets;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace find = tk::find;

using namespace std::chrono_literals;

// The page the dialog opens over; the test reaches its context.
class HomePage final : public tk::StatefulWidget {
 public:
  std::shared_ptr<tk::StateBase> createState() const override;
};

class HomePageState final : public tk::State<HomePage> {
 protected:
  // The text serves as a marker: finding it after a dialog has closed shows that the page beneath
  // was not popped too.
  tk::WidgetPtr build(tk::BuildContext&) override { return tk::Center(tk::Text("Home page")); }
};

std::shared_ptr<tk::StateBase> HomePage::createState() const { return std::make_shared<HomePageState>(); }

class DialogFixture : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  void SetUp() override {
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Navigator({.home = [](tk::BuildContext&) { return tk::WidgetPtr(HomePage()); }})));
  }
  tk::BuildContext& home() { return tester.state<HomePageState>(find::byType<HomePage>()).context(); }
  // The root navigator, on which the dialog is a route of its own. Its history therefore holds two
  // entries while the dialog is open over home, and one after it has closed.
  tk::NavigatorState& navigator() { return tk::Navigator::of(home(), true); }

  // Opens the launcher's dialog whose action waits for `gate`, counting its runs.
  tk::Future<void> open(std::optional<std::string> cancel = "Cancel") {
    // The future completes when the dialog closes, not when the action ends. It is returned after
    // the opening animation has settled, so tests can tap the buttons at once.
    auto closed = ClassicDialogLauncher::show(home(), {.title = "Delete?",
                                                       .description = "Gone for good.",
                                                       .confirmLabel = "Delete",
                                                       .cancelLabel = std::move(cancel),
                                                       .confirmAction = [this]() -> tk::Future<void> {
                                                         // Counted before the wait, so a run shows up as soon
                                                         // as it starts, even if its gate is never completed.
                                                         ++runs;
                                                         co_await gate.future();
                                                         // Read after the wait, so a test may set or clear it
                                                         // until the gate completes. The body reaches the
                                                         // fixture through the lambda's captured `this`,
                                                         // which lives in the closure and not in the
                                                         // coroutine; the closure must stay alive while the
                                                         // action is suspended.
                                                         if (failWith) throw std::runtime_error(*failWith);
                                                       }});
    tester.pumpAndSettle();
    return closed;
  }
  // Reads the button's loading option, not the drawing, so it reflects the state as of the last
  // build. Pump after a tap before asking.
  bool spinning() { return tester.widget<ClassicButton>(confirmButton()).options().isLoading; }
  // Found by its label option: a spinning button shows no text.
  static tk::testing::Finder confirmButton() {
    return find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* b = dynamic_cast<const ClassicButton*>(&w);
          return b != nullptr && b->options().text == "Delete";
        },
        "the confirm button");
  }

  // Built before the tester and destroyed after it, so the analytics scope covers the tree's whole
  // life.
  testing::AnalyticsTestScope analytics;
  WidgetTester tester;  // first: the completer needs its loop
  tk::Completer<void> gate;
  int runs = 0;
  // When set, the action throws with this message once the gate completes; empty means it
  // succeeds.
  std::optional<std::string> failWith;
};

using ClassicDialogTest = DialogFixture;

TEST_P(ClassicDialogTest, ButtonsFollowTheOrientationAndTheCancelLabel) {
  struct Case {
    const char* name;
    bool vertical;
    std::optional<std::string> cancel;
    double confirmHeight;
    bool confirmFullWidth;  // of the actions area (dialog less 2 x 24)
    // Empty when the case has no cancel button; the test then checks that its label is absent.
    std::optional<double> cancelHeight;
  };
  const std::vector<Case> cases{
      {"side by side", false, "Cancel", 40, false, 40},
      {"side by side, confirm only", false, std::nullopt, 40, true, std::nullopt},
      {"stacked", true, "Cancel", 54, true, 40},
      {"stacked, confirm only", true, std::nullopt, 60, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Center lets the box keep its own 310 instead of being stretched to the screen, which gives
    // the widths below a fixed base: 310 less 48 leaves 262 for the buttons.
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Center(tk::SizedBox({.width = 310}, ClassicDialog({.title = "Title",
                                                                           .text = "Text",
                                                                           .icon = CustomImages::iconWarning(),
                                                                           .confirmText = "OK",
                                                                           .cancelText = c.cancel,
                                                                           .isVertical = c.vertical})))));
    const tk::Rect dialog = tester.rectOf(find::byType<ClassicDialog>());
    const tk::Rect confirm = tester.rectOf(find::ancestor(find::byText("OK"), find::byType<ClassicButton>()));
    EXPECT_DOUBLE_EQ(dialog.width, 310);
    EXPECT_DOUBLE_EQ(confirm.height, c.confirmHeight);
    if (c.confirmFullWidth) EXPECT_DOUBLE_EQ(confirm.width, 310 - 48);
    if (!c.confirmFullWidth) EXPECT_LT(confirm.width, 310 - 48);
    // Centring matters for a stacked or a lone confirm button. With two buttons side by side
    // confirm is the right half, so its own centre is used as the expected value and the gap check
    // below covers its place.
    EXPECT_NEAR(confirm.center().dx, c.vertical || !c.cancel ? dialog.center().dx : confirm.center().dx, 1e-6);
    if (c.cancelHeight) {
      const tk::Rect cancel = tester.rectOf(find::ancestor(find::byText("Cancel"), find::byType<ClassicButton>()));
      EXPECT_DOUBLE_EQ(cancel.height, *c.cancelHeight);
      if (!c.vertical) {
        // Two halves of the row around a 16 gap.
        EXPECT_DOUBLE_EQ(cancel.width, confirm.width);
        EXPECT_DOUBLE_EQ(confirm.left - cancel.right(), 16);
      } else {
        // Stacked, confirm comes first and cancel sits 16 below it across the full 262.
        EXPECT_DOUBLE_EQ(cancel.top - confirm.bottom(), 16);
        EXPECT_DOUBLE_EQ(cancel.width, 310 - 48);
      }
    } else {
      EXPECT_THAT(find::byText("Cancel"), findsNothing());
    }
  }
}

TEST_P(ClassicDialogTest, AHeaderReplacesTheIcon) {
  tester.pumpWidget(testing::themedTestApp(
      GetParam(), ClassicDialog({.title = "Title",
                                 .text = "Text",
                                 .icon = CustomImages::iconWarning(),
                                 .header = tk::Text("Header"),
                                 .confirmText = "OK"})));
  // Both an icon and a header are passed on purpose: the header has to win, and the icon must not
  // be drawn beside it.
  EXPECT_THAT(find::byText("Header"), findsOneWidget());
  EXPECT_THAT(find::byType<tk::SvgPicture>(), findsNothing());
}

TEST_P(ClassicDialogTest, LauncherShowsTheDataWithASingleFullWidthConfirm) {
  auto closed = open(std::nullopt);
  EXPECT_THAT(find::byText("Delete?"), findsOneWidget());
  EXPECT_THAT(find::byText("Gone for good."), findsOneWidget());
  EXPECT_EQ(tester.count(find::byType<ClassicButton>()), 1U);
  const tk::Rect dialog = tester.rectOf(find::byType<ClassicDialog>());
  // Without a cancel label the launcher's dialog gives confirm the whole actions area, which is
  // the dialog less 24 on each side.
  EXPECT_DOUBLE_EQ(tester.rectOf(confirmButton()).width, dialog.width - 48);
  // `open` passes no icon, so the warning icon found here is the launcher's own choice.
  const auto icon = tester.widget<tk::SvgPicture>(find::descendant(find::byType<ClassicDialog>(), find::byType<tk::SvgPicture>()));
  EXPECT_EQ(icon.asset(), CustomImages::iconWarning());
  const auto& tokens = GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  // The dialog holds several boxes; the first one below it is the card that carries the
  // background.
  EXPECT_EQ(tester.renderNode(find::descendant(find::byType<ClassicDialog>(), find::byType<tk::Box>()).first())
                .props["color"],
            tokens.layoutDeep.value);
  EXPECT_FALSE(closed.isDone());
}

TEST_P(ClassicDialogTest, DoubleTapRunsTheActionOnceAndTheLauncherCompletesAfterClosing) {
  auto closed = open();
  tester.tap(confirmButton());
  tester.pump();
  EXPECT_TRUE(spinning());
  // The button is already spinning, so this tap must be swallowed. A second run would raise `runs`
  // to 2.
  tester.tap(confirmButton());
  tester.pump();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(closed.isDone());
  EXPECT_EQ(navigator().history().size(), 2U);

  gate.complete();
  // Lets the waiting continuations run with no pump in between. The launcher must thus complete,
  // with the route already out of the history, without waiting for the closing animation.
  tester.idle();
  EXPECT_TRUE(closed.isDone());
  EXPECT_EQ(navigator().history().size(), 1U) << "the dialog is closed when the launcher completes";
  // A caller may show a banner right away.
  BannerManager::show(home(), "Deleted");
  tester.pumpAndSettle(100ms, 1s);
  EXPECT_THAT(find::byType<ClassicDialog>(), findsNothing());
  EXPECT_THAT(find::byText("Deleted"), findsOneWidget());
  EXPECT_THAT(find::byText("Home page"), findsOneWidget());
  EXPECT_EQ(runs, 1);
}

TEST_P(ClassicDialogTest, CancelClosesWithoutRunningTheAction) {
  auto closed = open();
  tester.tap(find::byText("Cancel"));
  tester.pumpAndSettle();
  // Cancelling completes the future as well, and a `Future<void>` carries no result, so the run
  // count is what separates a cancel from a confirmed action.
  EXPECT_TRUE(closed.isDone());
  EXPECT_EQ(runs, 0);
  EXPECT_THAT(find::byType<ClassicDialog>(), findsNothing());
}

TEST_P(ClassicDialogTest, BarrierDuringTheActionThenItsEndLeavesThePageBeneath) {
  // A page above home, so that a stray pop would show.
  tk::NavigatorState& nav = navigator();
  (void)nav.pushRoute(tk::PageRoute::create(
      {.builder = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Center(tk::Text("Second page"))); },
       .name = "/second"}));
  tester.pumpAndSettle();
  // Called directly instead of through `open`, which launches from the home page's context; here
  // the dialog has to sit above the second page.
  auto closed = ClassicDialogLauncher::show(
      tester.element(find::byText("Second page")),
      {.title = "Delete?", .description = "Gone.", .confirmLabel = "Delete", .cancelLabel = "Cancel",
       .confirmAction = [this]() -> tk::Future<void> {
         ++runs;
         co_await gate.future();
       }});
  tester.pumpAndSettle();
  tester.tap(confirmButton());
  tester.pump();
  ASSERT_TRUE(spinning());
  tester.tapAt({5, 5});  // the barrier
  tester.pump(50ms);     // still fading out when the action ends
  // Dismissing the dialog completes the launcher at once although the action is still waiting at
  // its gate.
  EXPECT_TRUE(closed.isDone());
  gate.complete();
  tester.pumpAndSettle();
  EXPECT_EQ(runs, 1);
  // When the action ends late, the dialog's route has already been popped. A plain pop at that
  // point would remove "/second" and leave just "/", so the end of the action must close its own
  // route or nothing.
  EXPECT_THAT(nav.routeNames(), ElementsAre("/", "/second"));
  EXPECT_THAT(find::byText("Second page"), findsOneWidget());
}

TEST_P(ClassicDialogTest, AFailingActionIsRecordedAndTheDialogStaysUsable) {
  failWith = "network down";
  auto closed = open();
  tester.tap(confirmButton());
  tester.pump();
  gate.complete();
  tester.pump();
  // A failure has to clear the loading state too, or the confirm button would go on ignoring taps.
  EXPECT_FALSE(spinning());
  EXPECT_FALSE(closed.isDone());
  EXPECT_THAT(find::byType<ClassicDialog>(), findsOneWidget());
  ASSERT_EQ(analytics.errors().size(), 1U);
  EXPECT_THAT(analytics.errors()[0], HasSubstr("network down"));
  // The error goes to analytics and stops there; null means nothing escaped to the tester as an
  // uncaught exception.
  EXPECT_EQ(tester.takeException(), nullptr);

  // Confirm works again (and this time succeeds) ...
  failWith.reset();
  // A completer completes once, so the retry needs a new one. It has to be in place before the
  // tap, because the action takes its future from `gate` as it starts.
  gate = tk::Completer<void>();
  tester.tap(confirmButton());
  tester.pump();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(spinning());
  gate.complete();
  tester.pumpAndSettle();
  EXPECT_TRUE(closed.isDone());
}

TEST_P(ClassicDialogTest, AfterAFailureCancelStillCloses) {
  failWith = "refused";
  auto closed = open();
  tester.tap(confirmButton());
  // No pump since the tap, so the failure can arrive before the button has been rebuilt as
  // spinning.
  gate.complete();
  tester.pump();
  tester.tap(find::byText("Cancel"));
  tester.pumpAndSettle();
  EXPECT_TRUE(closed.isDone());
  // Exactly one route went: the failure left the dialog open, and cancel then popped it without
  // touching home.
  EXPECT_EQ(navigator().history().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Themes, ClassicDialogTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::classic_dialog_test
