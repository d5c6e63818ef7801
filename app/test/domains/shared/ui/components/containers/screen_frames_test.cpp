// The page frame (background, grid, safe areas, keyboard dismissal) and the
// fading view that lets taps through while hidden.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/containers/animated_ignorable_view.hpp"
#include "app/lib/domains/shared/ui/components/containers/base_container_screen.hpp"
#include "app/lib/domains/shared/ui/layout/grid_pattern.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::screen_frames_test {

using std::chrono::milliseconds;
using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

// Only the top and bottom edges are inset, so the widths and left offsets expected below are the
// same with or without safe areas.
const tk::EdgeInsets kInsets = tk::EdgeInsets::only(0, 47, 0, 34);

class FrameLook : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // Reads the same test parameter that pump() hands to the app, so an expected colour always comes
  // from the theme on screen.
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  void pump(WidgetTester& tester, tk::WidgetPtr page) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), std::move(page)));
  }
};

TEST_P(FrameLook, BackgroundAndGridBackdrop) {
  const bool dark = GetParam() == tk::ThemeMode::dark;
  struct Case {
    std::string name;
    BaseContainerScreenOptions options;
    tk::Color background;
    bool grid;
  };
  // The defaults take their background from the theme's tokens and have no grid. The second case
  // passes a fixed colour, which must come out unchanged in both themes.
  const std::vector<Case> cases{
      {"defaults", {}, tokens().layoutDeep, false},
      {"own background with grid", {.backgroundColor = tk::Color(0xFFFFE796), .showGrid = true},
       tk::Color(0xFFFFE796), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    // The cases are const, so the child goes into a copy of the options.
    auto options = c.options;
    options.child = tk::Text("content");
    pump(tester, BaseContainerScreen(options));
    EXPECT_EQ(tester.renderNode(find::byType<tk::Scaffold>()).props["backgroundColor"], c.background.value);
    if (!c.grid) {
      // With no grid in the tree, the lookups below would have nothing to measure, so this case
      // ends here.
      EXPECT_THAT(find::byType<GridPattern>(), findsNothing());
      continue;
    }
    // The grid lies behind the content, full width, faded in dark mode.
    const auto grid = find::byType<GridPattern>();
    // The Opacity wrapper is expected in light mode too, at 1.0, so the same lookup works for both
    // themes.
    EXPECT_EQ(tester.renderNode(find::ancestor(grid, find::byType<tk::Opacity>())).props["opacity"].get<double>(),
              dark ? 0.2 : 1.0);
    // The height follows from the screen width of 390 rather than from the screen height, so the
    // grid keeps its proportions.
    const auto rect = tester.rectOf(grid);
    EXPECT_DOUBLE_EQ(rect.width, 390);
    EXPECT_DOUBLE_EQ(rect.height, 390 * BaseContainerScreen::kGridHeightFactor);
    EXPECT_DOUBLE_EQ(rect.top, 0);
  }
}

TEST_P(FrameLook, ContentKeepsTheSafeAreasItIsAskedToAndItsPadding) {
  struct Case {
    std::string name;
    bool ignoreTop, ignoreBottom;
    std::optional<tk::Alignment> alignment;
    // Left, top, width and height. Unaligned content starts at 10 from the left and at 47 + 10 =
    // 57 from the top, or at 10 when the top inset is ignored. At the bottom centre, left is (390
    // - 100) / 2 = 145 and top is 844 - 10 - 50 = 784, or 34 less, 750, when the bottom inset is
    // kept.
    tk::Rect content;
  };
  // Content of 100 x 50, padding 10 all round, on a 390 x 844 screen.
  const std::vector<Case> cases{
      {"both insets", false, false, std::nullopt, {10, 57, 100, 50}},
      {"under the top inset", true, false, std::nullopt, {10, 10, 100, 50}},
      {"under the bottom inset, at the bottom", false, true, tk::Alignment::bottomCenter(), {145, 784, 100, 50}},
      {"at the bottom above the inset", false, false, tk::Alignment::bottomCenter(), {145, 750, 100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester({.safeArea = kInsets});
    // The key sits on the content itself, so the measured rectangle excludes the padding and
    // whatever the frame wraps around it.
    pump(tester, BaseContainerScreen({.child = tk::keyed(tk::ValueKey("content"), tk::SizedBox({100, 50})),
                                      .contentAlignment = c.alignment,
                                      .ignoreTopSafeArea = c.ignoreTop,
                                      .ignoreBottomSafeArea = c.ignoreBottom,
                                      .padding = tk::EdgeInsets::all(10)}));
    EXPECT_EQ(tester.rectOf(find::byKey(tk::ValueKey("content"))), c.content);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, FrameLook, testing::kLightAndDark, testing::themeModeName);

// A page with a field, a button and some text, the field's keyboard up.
class KeyboardDismissal : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // The text field holds a pointer to this controller and the button's callback captures the
  // fixture. Both are declared before the tester, so they are destroyed after it.
  tk::TextEditingController controller;
  int buttonTaps = 0;
  WidgetTester tester;

  void SetUp() override {
    tester.pumpWidget(testing::themedTestApp(
        GetParam(),
        BaseContainerScreen({.child = tk::Column({
                                 tk::TextField({.controller = &controller}),
                                 tk::GestureDetector({.onTap = [this] { ++buttonTaps; }},
                                                     tk::SizedBox({120, 48}, tk::Text("Save"))),
                                 tk::Text("Some words"),
                             })})));
    tester.showKeyboard(find::byType<tk::TextField>());
    tester.pump();
    // Comparing the whole list proves that exactly one keyboard call was made, so the tests may
    // use back() on it. A fatal failure here also keeps the test body from running.
    ASSERT_EQ(keyboardCalls(), std::vector<std::string>{"TextInput.show"});
  }

  // Keeps the order of the calls and drops those of other platform channels. The log is not
  // cleared between cases, so callers look at the last entry.
  std::vector<std::string> keyboardCalls() const {
    std::vector<std::string> out;
    for (const auto& call : tester.platformCalls()) {
      if (call.method.starts_with("TextInput.")) out.push_back(call.method);
    }
    return out;
  }
};

TEST_P(KeyboardDismissal, TapOutsideFieldsHidesTheKeyboardAndControlsKeepTheirTaps) {
  struct Case {
    std::string name;
    std::function<void(WidgetTester&)> tap;
    bool hidden;
    int buttonTaps;
  };
  // The keyboard is 336 high on an 844 high screen, so it starts at 508 and a tap at y = 400 lands
  // above it. The button and the field handle their own taps, which must leave the keyboard up.
  const std::vector<Case> cases{
      // Above the keyboard, which the page leaves out.
      {"empty area", [](WidgetTester& t) { t.tapAt({200, 400}); }, true, 0},
      {"plain text", [](WidgetTester& t) { t.tap(find::byText("Some words")); }, true, 0},
      {"button", [](WidgetTester& t) { t.tap(find::byText("Save")); }, false, 1},
      {"the field itself", [](WidgetTester& t) { t.tap(find::byType<tk::TextField>()); }, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one page and one tester, so the count has to start again from zero.
    buttonTaps = 0;
    c.tap(tester);
    tester.pump();
    EXPECT_EQ(buttonTaps, c.buttonTaps);
    if (c.hidden) {
      EXPECT_EQ(keyboardCalls().back(), "TextInput.hide");
      // Put the keyboard back for the next case.
      tester.showKeyboard(find::byType<tk::TextField>());
      tester.pump();
      // Fatal, because the next case needs the keyboard up: otherwise an old hide call at the end
      // of the log could pass for a new one.
      ASSERT_EQ(keyboardCalls().back(), "TextInput.show");
    } else {
      // Holds whether or not tapping the field asks for the keyboard again, since only a hide call
      // would change the last entry.
      EXPECT_EQ(keyboardCalls().back(), "TextInput.show");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, KeyboardDismissal, testing::kLightAndDark, testing::themeModeName);

TEST(BaseContainerScreenKeyboard, PageShrinksAboveTheKeyboardOnlyWhenAsked) {
  for (const bool resize : {true, false}) {
    SCOPED_TRACE(resize ? "resize" : "no resize");
    tk::TextEditingController controller;
    WidgetTester tester;
    // The keyed box expands over all the height left under the field, so its bottom edge shows
    // where the page ends.
    tester.pumpWidget(testing::themedTestApp(
        tk::ThemeMode::light,
        BaseContainerScreen({.child = tk::Column({tk::TextField({.controller = &controller}), tk::Expanded(tk::keyed(
                                                     tk::ValueKey("rest"), tk::SizedBox::expand()))}),
                             .resizeForKeyboard = resize})));
    tester.showKeyboard(find::byType<tk::TextField>());
    tester.pump();
    // With resizing the page ends at 844 - 336 = 508; without it the page runs on behind the
    // keyboard to 844.
    EXPECT_DOUBLE_EQ(tester.rectOf(find::byKey(tk::ValueKey("rest"))).bottom(), resize ? 844 - 336 : 844);
  }
}

// Taps on a fading view, and on the view behind it.
class IgnorableFade : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  int frontTaps = 0;
  int behindTaps = 0;
  WidgetTester tester;

  // Calling this again pumps the same tree with new values, so the view keeps its state and fades
  // from where it stands. Both boxes are 200 x 200 and opaque to hit tests, so the rear one gets a
  // tap only when the front one lets it through.
  void show(bool visible, int durationMs) {
    tester.pumpWidget(testing::themedTestApp(
        GetParam(),
        tk::Stack({tk::GestureDetector({.onTap = [this] { ++behindTaps; }, .behavior = tk::HitTestBehavior::opaque},
                                       tk::SizedBox({200, 200})),
                   AnimatedIgnorableView(
                       {.isVisible = visible,
                        .child = tk::GestureDetector({.onTap = [this] { ++frontTaps; },
                                                      .behavior = tk::HitTestBehavior::opaque},
                                                     tk::keyed(tk::ValueKey("front"), tk::SizedBox({200, 200}))),
                        .durationMs = durationMs})})));
  }
  double opacity() const { return tester.renderNode(find::byType<tk::Opacity>()).props["opacity"].get<double>(); }
  // Who took a tap in the middle: 'f' front, 'b' behind.
  char tapMiddle() {
    // The counters add up over the whole test, so a tap is recognised by the change since this
    // point.
    const int front = frontTaps, behind = behindTaps;
    tester.tapAt({100, 100});
    // Pumps without a duration, so the tap does not move the fade on and the step times in the
    // test stay exact.
    tester.pump();
    if (frontTaps > front) return 'f';
    if (behindTaps > behind) return 'b';
    return '-';
  }
};

TEST_P(IgnorableFade, HiddenLetsTapsThroughAtOnceWhileItFadesLinearly) {
  for (const int duration : {300, 500}) {
    SCOPED_TRACE(duration);
    show(true, duration);
    // Lets any running animation end, so that the hide below starts from full opacity.
    tester.pumpAndSettle();
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    EXPECT_EQ(tapMiddle(), 'f');

    struct Step {
      bool visible;
      int atMs;  // since the switch
      double opacity;
      char tapTakenBy;
    };
    // Hide, then show again; look after a fifth of the fade, half of it and the whole.
    const std::vector<Step> steps{
        {false, duration / 5, 0.8, 'b'}, {false, duration / 2, 0.5, 'b'}, {false, duration, 0.0, 'b'},
        {true, duration / 5, 0.2, 'f'},  {true, duration / 2, 0.5, 'f'},  {true, duration, 1.0, 'f'},
    };
    bool shown = true;
    int elapsed = 0;
    for (const auto& s : steps) {
      SCOPED_TRACE(std::string(s.visible ? "shown" : "hidden") + ", after " + std::to_string(s.atMs) + " ms");
      // Only a change of visibility pumps a new tree and restarts the count; the other steps go on
      // watching the same fade.
      if (s.visible != shown) {
        show(s.visible, duration);
        shown = s.visible;
        elapsed = 0;
      }
      // Step times count from the switch, so only the difference is pumped: from 60 to 150 ms that
      // is 90 ms.
      tester.pump(milliseconds(s.atMs - elapsed));
      elapsed = s.atMs;
      // The tolerance covers floating-point rounding only. The look after a fifth is what tells a
      // linear fade from an eased one, as a symmetric curve would also pass through 0.5 halfway.
      EXPECT_NEAR(opacity(), s.opacity, 1e-9);
      // Taps follow the target state and not the opacity: the view behind takes them while the
      // front is still at 0.8, and the front takes them back at 0.2.
      EXPECT_EQ(tapMiddle(), s.tapTakenBy);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, IgnorableFade, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::screen_frames_test
