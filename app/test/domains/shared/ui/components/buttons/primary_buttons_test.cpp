// The filled buttons: their colours in every look and state, the press
// sequence and its timing, taps they must swallow, and their width.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/gradient_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::primary_buttons_test {

using tk::testing::findsNothing;
using tk::testing::WidgetTester;
namespace find = tk::find;

using namespace std::chrono_literals;

// The first widget of type W inside the button found by `button`.
template <class W>
const W& inside(WidgetTester& tester, const find::Finder& button) {
  // Takes the first match because a button may hold several widgets of one type. The search is
  // limited to the button's descendants, so the surrounding app cannot supply the match.
  return tester.widget<W>(find::descendant(button, find::byType<W>()).at(0));
}

// Either filled button, and its tap target: the box it draws.
find::Finder anyButton() {
  // Matches on either class, so the same helper serves tests that loop over both kinds of button.
  return find::byWidgetPredicate(
      [](const tk::Widget& w) {
        return dynamic_cast<const ClassicButton*>(&w) != nullptr || dynamic_cast<const GradientButton*>(&w) != nullptr;
      },
      "a filled button");
}
// Size, position and swallowed taps are checked on this box. The tests that use it mount a single
// filled button, so the match is unambiguous.
find::Finder buttonBox() { return find::descendant(anyButton(), find::byType<tk::GestureDetector>()); }

// The press effect is read from the horizontal scale: 1.0 at rest and 0.95 when fully pressed.
double scaleOf(WidgetTester& tester, const find::Finder& button) {
  return inside<tk::Transform>(tester, button).options().scaleX;
}

// Holds no tester of its own. The tests create one for each case, so animation, timers and the
// haptics log start fresh every time.
class PrimaryButtonsTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  const CustomTokenValues& tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // May be called again on the same tester to replace the body, which is how the removal test
  // takes a button away.
  void pump(WidgetTester& tester, tk::WidgetPtr body) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({std::move(body)}))));
  }
};

// Goes through 5 types, enabled or not, with own or given colours, loading or not: 40 combinations
// in each theme. Colours passed by the caller are used unchanged even when the button is disabled;
// only the type's default fill and label fade.
TEST_P(PrimaryButtonsTest, ClassicButtonDimsOnlyItsTypeColoursWhenDisabled) {
  const auto& v = tokens();
  // The colours of the enabled button; the loop derives the disabled ones from them.
  struct TypeColours {
    ClassicButtonType type;
    tk::Color fill, border, text;
  };
  const std::vector<TypeColours> types{
      {ClassicButtonType::primary, v.layoutSurfaceInvert, tk::colors::transparent, v.layoutOverlay},
      {ClassicButtonType::secondary, tk::colors::transparent, tk::colors::black, tk::colors::black},
      {ClassicButtonType::tertiary, tk::colors::transparent, tk::colors::white, tk::colors::white},
      {ClassicButtonType::small, tk::colors::transparent, v.borderModerate, v.textLow},
      {ClassicButtonType::transparent, tk::Color(0x4DFFFFFF), tk::colors::transparent, v.layoutSurfaceInvert},
  };
  // Three different values, so a colour that ends up in the wrong place fails the comparison.
  const tk::Color givenFill(0xFF123456), givenText(0xFF654321), givenBorder(0xFF00FF00);
  for (const auto& t : types) {
    for (bool enabled : {true, false}) {
      for (bool given : {false, true}) {
        for (bool loading : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(t.type)
                                            << (enabled ? " enabled" : " disabled") << (given ? " given colours" : "")
                                            << (loading ? " loading" : ""));
          // Has both a leading widget and a trailing icon, so the loading branch can show that
          // they disappear along with the label.
          ClassicButtonOptions o{.type = t.type,
                                 .text = "Go",
                                 .isLoading = loading,
                                 .isEnabled = enabled,
                                 .leading = tk::SizedBox({.width = 10, .height = 10}),
                                 .trailingIcon = CustomImages::iconArrowRight(),
                                 .onPressed = [] {}};
          if (given) {
            o.textColor = givenText;
            o.backgroundColor = givenFill;
            o.borderColor = givenBorder;
          }
          WidgetTester tester;
          pump(tester, ClassicButton(o));
          const auto button = find::byType<ClassicButton>();
          const auto& box = inside<tk::Box>(tester, button).options();
          // Fill at 10 % and label at 60 % only for the type's own colours; the border never dims.
          const tk::Color fill = given ? givenFill : enabled ? t.fill : t.fill.withAlpha(26);
          // The alphas are out of 255: 153 / 255 is 0.6, and the 26 used for the fill is about
          // 0.1.
          const tk::Color label = given ? givenText : enabled ? t.text : t.text.withAlpha(153);
          // Shared by the spinner and the trailing icon, which follow the text colour but ignore
          // the disabled state.
          const tk::Color undimmed = given ? givenText : t.text;
          EXPECT_EQ(box.color, fill);
          EXPECT_EQ(box.border, tk::Border::all(given ? givenBorder : t.border, 1));
          EXPECT_EQ(box.borderRadius, tk::BorderRadius::circular(24));
          // 59 is the default height, the same for all five types and unchanged while loading.
          EXPECT_EQ(tester.sizeOf(buttonBox()).height, 59);
          if (loading) {
            // The spinner alone, in the undimmed text colour.
            EXPECT_EQ(inside<tk::CircularProgressIndicator>(tester, button).options(),
                      (tk::CircularProgressOptions{.strokeWidth = 3, .color = undimmed}));
            EXPECT_THAT(find::byType<tk::RichText>(), findsNothing());
            EXPECT_THAT(find::byType<tk::SvgPicture>(), findsNothing());
            // The leading widget is the only SizedBox a button could show here, and it must be
            // gone; the count also rules out a SizedBox used as a spacer around the spinner.
            EXPECT_EQ(tester.count(find::descendant(button, find::byType<tk::SizedBox>())), 0U);
          } else {
            // Reads the render node's properties, so the style is checked as it reaches drawing
            // and not as it was requested.
            const auto text = tester.renderNode(find::byType<tk::RichText>()).props;
            EXPECT_EQ(text["text"], "Go");
            EXPECT_EQ(text["style"]["color"], label.value);
            EXPECT_EQ(text["style"]["weight"], 700);
            EXPECT_EQ(text["style"]["size"], 15);
            const auto& icon = inside<tk::SvgPicture>(tester, button).options();
            EXPECT_EQ(icon.asset, CustomImages::iconArrowRight());
            EXPECT_EQ(icon.options.color, undimmed);  // never dimmed, even when disabled
            EXPECT_EQ(icon.options.width, 16);
          }
        }
      }
    }
  }
}

// A colour set for the trailing icon wins over the text colour it would otherwise take. The button
// is disabled, yet the label keeps its given colour at full alpha.
TEST_P(PrimaryButtonsTest, ClassicButtonTrailingIconColourAndLabelOptions) {
  WidgetTester tester;
  pump(tester, ClassicButton({.text = "Go",
                              .isEnabled = false,
                              .textColor = tk::Color(0xFF111111),
                              .trailingIcon = CustomImages::iconArrowRight(),
                              .trailingIconColor = tk::Color(0xFFAA0000),
                              .fontSize = 18,
                              .trailingIconSize = 20,
                              .lineHeight = 1.0,
                              .onPressed = [] {}}));
  const auto& icon = inside<tk::SvgPicture>(tester, find::byType<ClassicButton>()).options().options;
  EXPECT_EQ(icon.color, tk::Color(0xFFAA0000));
  EXPECT_EQ(icon.width, 20);
  // One option sets both sides, so the icon stays square.
  EXPECT_EQ(icon.height, 20);
  const auto style = tester.renderNode(find::byType<tk::RichText>()).props["style"];
  EXPECT_EQ(style["size"], 18);
  EXPECT_EQ(style["height"], 1.0);
  EXPECT_EQ(style["color"], 0xFF111111);
}

// The dot in the key steps into the nested JSON object: "common.continue" finds "Continue". Text
// that matches no key is shown unchanged, so callers may pass either.
TEST_P(PrimaryButtonsTest, ClassicButtonTranslatesAKeyAndShowsAnyOtherTextAsIs) {
  auto files = std::make_shared<tk::InMemoryTranslationLoader>(
      std::map<std::string, std::string>{{"en", R"({"common": {"continue": "Continue"}})"}});
  auto l10n = tk::Localizations::create({.supportedLocales = {tk::Locale("en")}, .fallbackLocale = tk::Locale("en")},
                                        files, std::make_shared<tk::InMemoryPreferencesStore>());
  WidgetTester tester;
  // The load is started without waiting and idle lets it run; the buttons need the messages when
  // they are first built.
  l10n->init({tk::Locale("en")}).ignore();
  tester.idle();
  pump(tester, tk::LocalizationsScope(l10n, tk::Column({
                                                ClassicButton({.text = "common.continue", .onPressed = [] {}}),
                                                GradientButton({.text = "common.continue", .onPressed = [] {}}),
                                                ClassicButton({.text = "Déjà traduit", .onPressed = [] {}}),
                                            })));
  // One match from each class, which shows that both translate their text.
  EXPECT_EQ(tester.count(find::byText("Continue")), 2U);
  EXPECT_EQ(tester.count(find::byText("Déjà traduit")), 1U);
}

// Both filled buttons, enabled and not loading, with an action.
struct PrimaryKind {
  std::string name;
  // Takes the callback as a parameter, so each test can plug in its own recorder.
  std::function<tk::WidgetPtr(tk::VoidCallback)> make;
  std::function<find::Finder()> find;
};

std::vector<PrimaryKind> primaryKinds() {
  return {
      {"ClassicButton", [](tk::VoidCallback f) { return tk::WidgetPtr(ClassicButton({.text = "Go", .onPressed = f})); },
       [] { return find::byType<ClassicButton>(); }},
      {"GradientButton",
       [](tk::VoidCallback f) { return tk::WidgetPtr(GradientButton({.text = "Go", .onPressed = f})); },
       [] { return find::byType<GradientButton>(); }},
  };
}

// The timeline from the tap: the button shrinks to 0.95 within 100 ms, stays there until 150 ms
// and is back at full size by 250 ms. The pumps add up to 50, 100, 149, 200 and 250 ms, one check
// in or at the end of each phase.
TEST_P(PrimaryButtonsTest, ATapGivesHapticShrinkAndActionAtOnceThenSpringsBackAfter150Ms) {
  for (const auto& kind : primaryKinds()) {
    SCOPED_TRACE(kind.name);
    WidgetTester tester;
    std::vector<std::string> events;
    pump(tester, kind.make([&] {
      // Stores how many haptics had been requested when the action ran; a count of 1 proves that
      // the haptic comes first.
      events.push_back("pressed after " + std::to_string(tester.haptics().size()) + " haptics");
    }));
    const auto button = kind.find();
    EXPECT_DOUBLE_EQ(scaleOf(tester, button), 1.0);

    EXPECT_TRUE(tester.tap(button));
    // Called within the tap, the haptic already requested, before any frame.
    EXPECT_EQ(events, std::vector<std::string>{"pressed after 1 haptics"});
    EXPECT_EQ(tester.haptics(), std::vector<std::string>{"mediumImpact"});
    tester.pump(50ms);
    EXPECT_GT(scaleOf(tester, button), 0.95);
    EXPECT_LT(scaleOf(tester, button), 1.0);
    tester.pump(50ms);
    EXPECT_DOUBLE_EQ(scaleOf(tester, button), 0.95);
    // Brings the clock to 149 ms, the last moment before the release.
    tester.pump(49ms);
    EXPECT_DOUBLE_EQ(scaleOf(tester, button), 0.95);  // held until 150 ms
    // Now at 200 ms, halfway through the return, so the scale lies strictly between its two ends.
    tester.pump(51ms);
    EXPECT_GT(scaleOf(tester, button), 0.95);  // springing back from 150 ms
    EXPECT_LT(scaleOf(tester, button), 1.0);
    tester.pump(50ms);
    EXPECT_DOUBLE_EQ(scaleOf(tester, button), 1.0);
    // A single frame settles the tree, so no animation is left running.
    EXPECT_EQ(tester.pumpAndSettle(), 1);
  }
}

// The second tap comes at 60 ms, while the first shrink is still under way, and must neither be
// dropped nor merged with the first.
TEST_P(PrimaryButtonsTest, TwoQuickTapsCallTwiceAndEachSpringsBack) {
  for (const auto& kind : primaryKinds()) {
    SCOPED_TRACE(kind.name);
    WidgetTester tester;
    int calls = 0;
    pump(tester, kind.make([&] { ++calls; }));
    tester.tap(kind.find());
    tester.pump(60ms);
    tester.tap(kind.find());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tester.haptics(), (std::vector<std::string>{"mediumImpact", "mediumImpact"}));
    // The first spring-back (at 150 ms) runs, then the second tap's (at 210 ms) runs again from where it is.
    tester.pump(100ms);
    EXPECT_GT(scaleOf(tester, kind.find()), 0.95);
    // Reaches 460 ms. The second return starts at 60 + 150 = 210 ms, so even a full 100 ms
    // animation has ended.
    tester.pump(300ms);
    EXPECT_DOUBLE_EQ(scaleOf(tester, kind.find()), 1.0);
  }
}

// The action has already run during the tap, so one call is right. What must not happen is the
// return animation, due at 150 ms, acting on a button that was removed at 50 ms.
TEST_P(PrimaryButtonsTest, AButtonRemovedRightAfterATapRunsNothingMore) {
  for (const auto& kind : primaryKinds()) {
    SCOPED_TRACE(kind.name);
    WidgetTester tester;
    int calls = 0;
    pump(tester, kind.make([&] { ++calls; }));
    tester.tap(kind.find());
    tester.pump(50ms);
    pump(tester, tk::SizedBox({.height = 10}));
    // Passes the 150 ms mark, where a timer left behind would fire and raise an exception.
    tester.pump(300ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tester.takeException(), nullptr);
    EXPECT_EQ(tester.pumpAndSettle(), 1);
  }
}

// An inactive button must absorb the tap and not let it through. One detector wraps the button and
// another lies beneath it, so a leak to a parent or to a view below shows up by name in the list.
TEST_P(PrimaryButtonsTest, DisabledOrLoadingButtonsSwallowTaps) {
  struct Case {
    std::string name;
    std::function<tk::WidgetPtr(tk::VoidCallback)> make;
  };
  const std::vector<Case> cases{
      {"disabled classic",
       [](tk::VoidCallback f) {
         return tk::WidgetPtr(ClassicButton({.text = "Go", .isEnabled = false, .onPressed = f}));
       }},
      {"loading classic",
       [](tk::VoidCallback f) {
         return tk::WidgetPtr(ClassicButton({.text = "Go", .isLoading = true, .onPressed = f}));
       }},
      {"loading gradient",
       [](tk::VoidCallback f) {
         return tk::WidgetPtr(GradientButton({.text = "Go", .isLoading = true, .onPressed = f}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    std::vector<std::string> taps;
    // A view behind the button and one around it, both taking taps.
    pump(tester,
         tk::GestureDetector(
             {.onTap = [&] { taps.push_back("around"); }, .behavior = tk::HitTestBehavior::opaque},
             tk::Stack({
                 tk::Positioned::fill(tk::GestureDetector(
                     {.onTap = [&] { taps.push_back("behind"); }, .behavior = tk::HitTestBehavior::opaque},
                     tk::SizedBox::expand())),
                 tk::Padding(tk::EdgeInsets::all(20), c.make([&] { taps.push_back("button"); })),
             })));
    EXPECT_TRUE(tester.tap(buttonBox()));
    // Longer than the 150 ms hold, so an action that was merely delayed would be noticed as well.
    tester.pump(200ms);
    // The message is evaluated only on failure, when the list has an entry, so front() is never
    // called on an empty list.
    EXPECT_TRUE(taps.empty()) << taps.front();
    EXPECT_TRUE(tester.haptics().empty());
    // The view behind still takes taps outside the button.
    tester.tapAt({5, 5});
    EXPECT_EQ(taps, std::vector<std::string>{"behind"});
  }
}

// On a 1024 wide screen the box is 642 wide and starts at (1024 - 642) / 2 = 191. On a 390 wide
// screen it fills the width and starts at 0.
TEST_P(PrimaryButtonsTest, ExpandedButtonsAreAtMost642WideAndCentred) {
  struct Case {
    std::string name;
    tk::WidgetPtr button;
    // The expected defaults are 59 for the classic button and 70 for the gradient one; the 48
    // shows that a height set by the caller still holds while loading.
    double height;
  };
  const std::vector<Case> cases{
      {"classic", ClassicButton({.text = "Go", .onPressed = [] {}}), 59},
      {"classic loading, 48 high", ClassicButton({.text = "Go", .isLoading = true, .height = 48, .onPressed = [] {}}),
       48},
      {"gradient", GradientButton({.text = "Go", .onPressed = [] {}}), 70},
  };
  for (const auto& c : cases) {
    for (double screen : {1024.0, 390.0}) {
      SCOPED_TRACE(c.name + " on " + std::to_string(screen));
      WidgetTester tester({.surfaceSize = {screen, 800}});
      pump(tester, c.button);
      const auto rect = tester.rectOf(buttonBox());
      const double width = std::min(screen, 642.0);
      EXPECT_DOUBLE_EQ(rect.width, width);
      EXPECT_DOUBLE_EQ(rect.left, (screen - width) / 2);
      EXPECT_DOUBLE_EQ(rect.height, c.height);
    }
  }
}

// The widths come to 60 for the label alone, 96 with both extras and 54 while loading. In the
// second case 8 px separate the label from its neighbours on each side, and each edge takes 10 px
// of padding plus 1 px of border. While loading, a 24 px spinner replaces the label.
TEST_P(PrimaryButtonsTest, ANarrowClassicButtonHugsItsContentAndKeepsItsHeight) {
  struct Case {
    std::string name;
    ClassicButtonOptions options;
    double width;
  };
  // Text at 15 px advances 7.5 px a character; padding 14 and the 1 px border on each side.
  const std::vector<Case> cases{
      {"label", {.text = "Skip", .isExpanded = false, .onPressed = [] {}}, 4 * 7.5 + 2 * 15},
      {"leading and trailing",
       {.text = "Skip",
        .isExpanded = false,
        .horizontalPadding = 10,
        .leading = tk::SizedBox({.width = 12, .height = 12}),
        .trailingIcon = CustomImages::iconArrowRight(),
        .onPressed = [] {}},
       12 + 8 + 4 * 7.5 + 8 + 16 + 2 * 11},
      {"loading", {.text = "Skip", .isLoading = true, .isExpanded = false, .height = 40, .onPressed = [] {}},
       24 + 2 * 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    // Placed in a row so that the button can choose its own width instead of being stretched.
    pump(tester, tk::Row({ClassicButton(c.options)}));
    const auto size = tester.sizeOf(buttonBox());
    EXPECT_DOUBLE_EQ(size.width, c.width);
    // A case that sets no height is compared with the default in the options themselves.
    EXPECT_DOUBLE_EQ(size.height, c.options.height);
  }
}

// The type changes only the label colour; image, border, radius and shadow are expected to be the
// same for both types, loading or not.
TEST_P(PrimaryButtonsTest, GradientButtonLook) {
  const auto& v = tokens();
  for (auto type : {GradientButtonType::primary, GradientButtonType::secondary}) {
    for (bool loading : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(type) << (loading ? " loading" : ""));
      WidgetTester tester;
      pump(tester, GradientButton({.type = type, .text = "Go", .isLoading = loading, .onPressed = [] {}}));
      const auto button = find::byType<GradientButton>();
      const auto& box = inside<tk::Box>(tester, button).options();
      EXPECT_EQ(box.image->asset, CustomImages::patternGradient());
      EXPECT_EQ(box.image->alignment, tk::Alignment::bottomCenter());
      EXPECT_EQ(box.image->fit, tk::BoxFit::cover);
      EXPECT_EQ(box.border, tk::Border::all(v.borderMedium.withOpacity(0.08), 2));
      EXPECT_EQ(box.borderRadius, tk::BorderRadius::circular(24));
      EXPECT_EQ(box.shadows, (std::vector<tk::BoxShadow>{{.color = 0x29000000, .offset = {0, 4}, .blurRadius = 25}}));
      // The primary label is one fixed colour in both themes, while the secondary one follows the
      // theme's token. The spinner takes the same colour as the label it replaces.
      const tk::Color label = type == GradientButtonType::primary ? tk::Color(0xFFFBFAF8) : v.layoutSurfaceInvert;
      if (loading) {
        EXPECT_EQ(inside<tk::CircularProgressIndicator>(tester, button).options(),
                  (tk::CircularProgressOptions{.strokeWidth = 3, .color = label}));
        EXPECT_THAT(find::byType<tk::RichText>(), findsNothing());
      } else {
        const auto style = tester.renderNode(find::byType<tk::RichText>()).props["style"];
        EXPECT_EQ(style["color"], label.value);
        EXPECT_EQ(style["size"], 16);
        EXPECT_EQ(style["weight"], 700);
        // The shadow is read from the text widget's style, whereas colour, size and weight above
        // come from the render node.
        EXPECT_EQ(tester.widget<tk::Text>(find::byType<tk::Text>()).style().shadows,
                  (std::vector<tk::Shadow>{{.color = 0x36000000, .offset = {0, 4}, .blurRadius = 12}}));
      }
    }
  }
}

// Parameterised tests run only once they are instantiated; this gives each of them one run per
// theme mode.
INSTANTIATE_TEST_SUITE_P(Themes, PrimaryButtonsTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::primary_buttons_test
