// The small secondary and icon buttons: which taps play a haptic, and the
// looks their edge cases pin down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/add_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/bottom_sheet_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/circle_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/circle_icon_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/detail_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/dotted_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/play_pause_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/rounded_little_icon_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/small_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/underline_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::secondary_buttons_test {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

// Takes the first match of the type, so a test can read a widget even when the tree holds several
// of that type. The box checks below depend on the button's own tk::Box coming before any other
// one, so a box added around the button in pump would be read in its place.
template <class W>
const W& first(WidgetTester& tester) {
  return tester.widget<W>(find::byType<W>().at(0));
}

// The parameter is the theme mode. It feeds both the app that pump builds and the tokens the
// results are compared with, so the two cannot drift apart within a test.
class SecondaryButtonsTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // Picks the expected colours for the mode under test. A button that took its colours from the
  // other mode would fail wherever the two token sets differ.
  const CustomTokenValues& tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // The body becomes the child of a tk::Column inside a tk::Scaffold. Callers wrap a button in a
  // tk::Row when it should keep its own width, and pass it bare when it should fill the width.
  void pump(WidgetTester& tester, tk::WidgetPtr body) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({std::move(body)}))));
  }
};

// Runs one table over the whole family of buttons: each row builds a button around a counting
// callback, taps it once and compares the count and the recorded haptics.
TEST_P(SecondaryButtonsTest, EachMemberCallsOnTapWithAHapticOnlyWhereTheDesignSays) {
  struct Case {
    std::string name;
    std::function<tk::WidgetPtr(tk::VoidCallback)> make;
    // True expects exactly one "mediumImpact", false expects no haptic at all.
    bool haptic;
    // Where the finger lands, in the tapped widget's own box; its centre by default.
    std::function<find::Finder()> target;
    std::optional<tk::Offset> at;
  };
  // Several builders in the table capture this string by reference, so it has to stay alive until
  // the loop has called them.
  const std::string icon = CustomImages::iconClose();
  // Aims at the first gesture detector in the tree, which serves the buttons that need no special
  // target. The finder is built when the lambda is called, after the pump, not when the table is
  // made.
  auto any = [] { return find::byType<tk::GestureDetector>().at(0); };
  const std::vector<Case> cases{
      {"SmallButton", [](auto f) { return tk::WidgetPtr(SmallButton({.text = "See all", .onTap = f})); }, true, any,
       {}},
      {"DetailButton", [&](auto f) { return tk::WidgetPtr(tk::Row({DetailButton({.icon = icon, .onTap = f})})); },
       true, any, {}},
      {"AddButton", [](auto f) { return tk::WidgetPtr(tk::Row({AddButton(f)})); }, true, any, {}},
      // The whole row takes the tap, empty space included.
      {"BottomSheetButton",
       [&](auto f) { return tk::WidgetPtr(BottomSheetButton({.text = "Rename", .icon = icon, .onTap = f})); }, true,
       [] { return find::byType<BottomSheetButton>(); }, tk::Offset{340, 10}},
      {"DottedButton",
       [&](auto f) { return tk::WidgetPtr(DottedButton({.text = "Import", .icon = icon, .onTap = f})); }, false, any,
       {}},
      {"UnderlineButton", [](auto f) { return tk::WidgetPtr(tk::Row({UnderlineButton("Forgot?", f)})); }, false,
       [] { return find::byText("Forgot?").at(0); }, {}},
      {"CircleButton",
       [&](auto f) {
         return tk::WidgetPtr(tk::Row({CircleButton({.icon = icon, .iconColor = tk::colors::black, .onTap = f})}));
       },
       false, any, {}},
      {"CircleIconButton",
       [&](auto f) {
         return tk::WidgetPtr(tk::Row({CircleIconButton(
             {.icon = icon, .iconColor = tk::colors::black, .backgroundColor = tk::colors::white, .onTap = f})}));
       },
       false, any, {}},
      {"RoundedLittleIconButton",
       [&](auto f) {
         return tk::WidgetPtr(tk::Row({RoundedLittleIconButton(
             {.icon = icon, .backgroundColor = tk::colors::white, .borderColor = tk::colors::black, .onTap = f})}));
       },
       false, any, {}},
      {"PlayPauseButton", [](auto f) { return tk::WidgetPtr(tk::Row({PlayPauseButton({.onTap = f})})); }, false, any,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tester for each row starts with an empty haptics list, which lets the check below
    // compare the whole list and not just its tail.
    WidgetTester tester;
    int calls = 0;
    pump(tester, c.make([&] { ++calls; }));
    // For BottomSheetButton the point is 340, 10 in a row that a later test measures as 390 wide,
    // so the finger lands near the right end and well away from the centre at 195.
    EXPECT_TRUE(tester.tap(c.target(), c.at));
    EXPECT_EQ(calls, 1);
    // Comparing whole lists also catches a doubled haptic or one of another strength, which a
    // check for mere presence would let through.
    EXPECT_EQ(tester.haptics(), c.haptic ? std::vector<std::string>{"mediumImpact"} : std::vector<std::string>{});
  }
}

// Crosses the button types, with and without given colours, with three sizes. The colours must not
// depend on the size, and the icon must stay 20 by 20 in all of them.
TEST_P(SecondaryButtonsTest, CircleButtonColoursByTypeAndAFixedIconArea) {
  const auto& v = tokens();
  // Three distinct colours, one for each input, so a value that ends up in the wrong place shows
  // in the comparison.
  const tk::Color red(0xFFFF0000), given(0xFF00AA00), givenBorder(0xFF0000AA);
  struct Case {
    CircleButtonType type;
    // Whether the background and border colours are set on the options. When false they stay unset
    // and the button has to fall back to its own defaults.
    bool given;
    // Empty means the box must have no fill at all, which is not the same result as the
    // transparent fill expected of the border type.
    std::optional<tk::Color> fill;
    tk::Border border;
    tk::Color icon;
  };
  // With `border`, the given colours replace both the transparent fill and the borderLow outline.
  // With `full`, only the fill can be replaced: the outline stays transparent even when a border
  // colour is given, but keeps its width of 1.
  const std::vector<Case> cases{
      {CircleButtonType::border, false, tk::colors::transparent, tk::Border::all(v.borderLow, 1), red},
      {CircleButtonType::border, true, given, tk::Border::all(givenBorder, 1), red},
      {CircleButtonType::full, false, v.layoutDeep, tk::Border::all(tk::colors::transparent, 1), red},
      {CircleButtonType::full, true, given, tk::Border::all(tk::colors::transparent, 1), red},
      // `both` ignores the icon colour and the given fill and border.
      {CircleButtonType::both, false, std::nullopt, tk::Border::all(0x29000000, 2), v.iconNormal},
      {CircleButtonType::both, true, std::nullopt, tk::Border::all(0x29000000, 2), v.iconNormal},
  };
  for (const auto& c : cases) {
    // 20 is the edge case where the button is no larger than its icon; the two larger sizes show
    // that the extra room goes around the icon and does not scale it.
    for (double size : {20.0, 40.0, 56.0}) {
      SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << (c.given ? " given" : "") << " size "
                                        << size);
      CircleButtonOptions o{.type = c.type, .icon = CustomImages::iconClose(), .iconColor = red, .size = size};
      if (c.given) {
        o.backgroundColor = given;
        o.borderColor = givenBorder;
      }
      WidgetTester tester;
      pump(tester, tk::Row({CircleButton(o)}));
      const auto& box = first<tk::Box>(tester).options();
      EXPECT_EQ(box.color, c.fill);
      EXPECT_EQ(box.border, c.border);
      EXPECT_EQ(box.shape, tk::BoxShape::circle);
      EXPECT_EQ(first<tk::SvgPicture>(tester).options().options.color, c.icon);
      const auto outer = tester.rectOf(find::byType<CircleButton>());
      const auto iconRect = tester.rectOf(find::byType<tk::SvgPicture>());
      EXPECT_DOUBLE_EQ(outer.width, size);
      EXPECT_DOUBLE_EQ(iconRect.width, 20);
      EXPECT_DOUBLE_EQ(iconRect.height, 20);
      // The icon is centred: at size 40 it starts 10 in from the left, at 56 it starts 18 in. The
      // next check asks the same of the top.
      EXPECT_DOUBLE_EQ(iconRect.left - outer.left, (size - 20) / 2);  // no inset at 20
      EXPECT_DOUBLE_EQ(iconRect.top - outer.top, (size - 20) / 2);
    }
  }
}

// The render tree without handler ids, which differ between two trees.
tk::RenderNode withoutHandlers(tk::RenderNode node) {
  // The node was passed by value, so clearing it leaves the caller's tree as it was.
  node.handlers.clear();
  // Handlers sit at every depth, so each child is cleaned in turn: it is moved out, stripped with
  // its own children and assigned back into the same slot, which keeps the order of the children.
  for (auto& child : node.children) child = withoutHandlers(std::move(child));
  return node;
}

// Builds the same button enabled and then disabled, each in its own tester, and compares the two
// render trees once the handler ids are gone.
TEST_P(SecondaryButtonsTest, ADisabledCircleIconButtonLooksTheSameAndIgnoresTaps) {
  // Empty on the first pass, so the enabled look is only stored; the disabled pass then has
  // something to be compared with. The enabled case must therefore come first.
  std::optional<tk::RenderNode> enabledLook;
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    WidgetTester tester;
    std::vector<std::string> taps;
    // The outer detector shows where a tap goes when the button does not act on it. A disabled
    // button must still absorb the tap: if it let it through, "around" would appear in the list.
    pump(tester, tk::GestureDetector({.onTap = [&] { taps.push_back("around"); }},
                                     tk::Row({CircleIconButton({.icon = CustomImages::iconArrowBack(),
                                                                .iconColor = tk::Color(0xFF111111),
                                                                .iconSize = 18,
                                                                .backgroundColor = tk::Color(0xFFEEEEEE),
                                                                .isEnabled = enabled,
                                                                .onTap = [&] { taps.push_back("button"); }})})));
    const auto look = withoutHandlers(tester.renderNode(find::byType<CircleIconButton>()));
    if (enabledLook) EXPECT_EQ(look, *enabledLook);
    enabledLook = look;
    tester.tap(find::byType<CircleIconButton>());
    // When enabled, only "button" is expected, so the outer detector must not fire along with it.
    // When disabled, neither may fire.
    EXPECT_EQ(taps, enabled ? std::vector<std::string>{"button"} : std::vector<std::string>{});
    // No size is passed, so this pins the default of 40; the icon size of 18 is passed and must
    // come through unchanged.
    EXPECT_EQ(tester.sizeOf(find::byType<CircleIconButton>()), (tk::Size{40, 40}));
    EXPECT_EQ(first<tk::SvgPicture>(tester).options().options.width, 18);
  }
}

// Loading swaps the icon for a spinner but leaves the box, the size, the callback and the haptic
// as they are.
TEST_P(SecondaryButtonsTest, DetailButtonShowsItsSpinnerAndStillCallsWhileLoading) {
  const auto& v = tokens();
  struct Case {
    bool loading;
    std::optional<tk::Color> loaderColor;
    // Read only when loading is true, which is why the idle case can leave it default. Without a
    // loader colour the spinner takes layoutSurfaceInvert; a given one wins in both themes.
    tk::Color spinner;
  };
  const std::vector<Case> cases{{false, std::nullopt, {}}, {true, std::nullopt, v.layoutSurfaceInvert},
                                {true, tk::Color(0xFFAA0000), tk::Color(0xFFAA0000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loading ? "loading" : "idle");
    WidgetTester tester;
    int calls = 0;
    pump(tester, tk::Row({DetailButton({.icon = CustomImages::iconMenuHorizontal(),
                                        .isLoading = c.loading,
                                        .size = 36,
                                        .iconSize = 18,
                                        .loaderColor = c.loaderColor,
                                        .onTap = [&] { ++calls; }})}));
    const auto& box = first<tk::Box>(tester).options();
    EXPECT_EQ(box.color, v.layoutSurfaceNormal);
    EXPECT_EQ(box.borderRadius, tk::BorderRadius::circular(8));
    EXPECT_EQ(tester.sizeOf(find::byType<DetailButton>()), (tk::Size{36, 36}));
    if (c.loading) {
      EXPECT_THAT(find::byType<tk::SvgPicture>(), findsNothing());
      EXPECT_EQ(first<tk::CircularProgressIndicator>(tester).options(),
                (tk::CircularProgressOptions{.strokeWidth = 2, .color = c.spinner}));
      // The spinner is expected at 16 although the icon size is 18, so it does not simply take
      // over the icon's box.
      EXPECT_EQ(tester.sizeOf(find::byType<tk::CircularProgressIndicator>()), (tk::Size{16, 16}));
    } else {
      EXPECT_EQ(first<tk::SvgPicture>(tester).options().options.color, v.iconNormal);
      EXPECT_EQ(tester.sizeOf(find::byType<tk::SvgPicture>()), (tk::Size{18, 18}));
    }
    // Two taps with no frame pumped between them: a button that dropped a quick second tap, or any
    // tap while loading, would miss the count of 2.
    tester.tap(find::byType<DetailButton>());
    tester.tap(find::byType<DetailButton>());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tester.haptics().size(), 2U);
  }
}

// An empty text must count as no text. Otherwise an icon-only button would carry a gap of 8 with
// nothing after it and sit off centre.
TEST_P(SecondaryButtonsTest, SmallButtonShowsTheGapOnlyBetweenAnIconAndAText) {
  const auto& v = tokens();
  struct Case {
    std::string name;
    std::optional<std::string> text;
    bool icon;
    // How many of each part the button must contain. Gaps are counted as tk::SizedBox widgets,
    // which works only as long as the button uses that type for nothing else.
    std::size_t texts, svgs, gaps;
    double contentWidth;  // 12 px text at 6 px a character
  };
  // "Tips" has 4 characters at 6 px, so 24. With the icon of 16 and the gap of 8 the content is 48
  // wide, and the whole button 48 + 26 = 74; with the icon alone it is 16 + 26 = 42.
  const std::vector<Case> cases{
      {"icon and text", "Tips", true, 1, 1, 1, 16 + 8 + 24},
      {"icon and empty text", "", true, 0, 1, 0, 16},
      {"icon and no text", std::nullopt, true, 0, 1, 0, 16},
      {"text alone", "Tips", false, 1, 0, 0, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    SmallButtonOptions o{.text = c.text, .iconColor = tk::Color(0xFF00AA00), .onTap = [] {}};
    if (c.icon) o.icon = CustomImages::iconFilters();
    pump(tester, tk::Row({SmallButton(o)}));
    const auto button = find::byType<SmallButton>();
    EXPECT_EQ(tester.count(find::descendant(button, find::byType<tk::RichText>())), c.texts);
    EXPECT_EQ(tester.count(find::descendant(button, find::byType<tk::SvgPicture>())), c.svgs);
    EXPECT_EQ(tester.count(find::descendant(button, find::byType<tk::SizedBox>())), c.gaps);
    // In a row, as narrow as its content: padding 12 and the 1 px border on each side.
    EXPECT_DOUBLE_EQ(tester.sizeOf(button).width, c.contentWidth + 2 * 13);
    const auto& box = first<tk::Box>(tester).options();
    EXPECT_EQ(box.color, v.layoutNormal);
    EXPECT_EQ(box.border, tk::Border::all(v.borderModerate, 1));
    if (c.icon) EXPECT_EQ(first<tk::SvgPicture>(tester).options().options.color, tk::Color(0xFF00AA00));
    // The cases with an empty or absent text build no tk::RichText, so there is no node whose
    // style could be read.
    if (c.texts > 0) {
      const auto style = tester.renderNode(find::byType<tk::RichText>()).props["style"];
      EXPECT_EQ(style["color"], v.textLow.value);
      EXPECT_EQ(style["weight"], 600);
    }
  }
}

// The destructive colour is written out here and not taken from the tokens, because it must be the
// same in light and dark. It covers both the icon and the text, which otherwise use two different
// tokens; the background does not change.
TEST_P(SecondaryButtonsTest, BottomSheetButtonIsOrangeRedWhenDestructiveInEitherMode) {
  const auto& v = tokens();
  for (bool destructive : {false, true}) {
    SCOPED_TRACE(destructive ? "destructive" : "plain");
    WidgetTester tester;
    pump(tester, BottomSheetButton(
                     {.text = "Delete", .icon = CustomImages::iconDeleteFiles(), .isDestructive = destructive}));
    EXPECT_EQ(first<tk::SvgPicture>(tester).options().options.color,
              destructive ? tk::Color(0xFFEC4726) : v.iconNormal);
    EXPECT_EQ(tester.renderNode(find::byType<tk::RichText>()).props["style"]["color"],
              (destructive ? tk::Color(0xFFEC4726) : v.layoutSurfaceInvert).value);
    EXPECT_EQ(first<tk::Box>(tester).options().color, v.layoutSurfaceMedium);
    // Pumped without a tk::Row around it, the button spreads over the full width and does not
    // shrink to its content.
    EXPECT_DOUBLE_EQ(tester.sizeOf(find::byType<BottomSheetButton>()).width, 390);
  }
}

// The playing state belongs to the caller. The button must show what isPlaying says and keep no
// state of its own that a tap could flip.
TEST_P(SecondaryButtonsTest, PlayPauseButtonFollowsIsPlayingOnlyAndDrawsItsBorderOutside) {
  WidgetTester tester;
  bool playing = false;
  int taps = 0;
  // Captures the flag by reference, so each call builds the button from its current value. Calling
  // it again on the same tester updates the screen already shown.
  auto show = [&] {
    pump(tester, tk::Row({PlayPauseButton(
                     {.isPlaying = playing, .size = 64, .iconSize = 24, .borderWidth = 4, .onTap = [&] { ++taps; }})}));
  };
  show();
  EXPECT_EQ(first<tk::SvgPicture>(tester).asset(), CustomImages::iconPlayer());
  // A fixed colour, expected to be the same in both themes.
  EXPECT_EQ(first<tk::SvgPicture>(tester).options().options.color, tk::Color(0xFF161614));
  tester.tap(find::byType<PlayPauseButton>());
  // Gives the button a frame in which to redraw, so a change of icon caused by the tap itself
  // would be visible to the next checks.
  tester.pump();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(first<tk::SvgPicture>(tester).asset(), CustomImages::iconPlayer());  // the tap alone changes nothing
  playing = true;
  show();
  EXPECT_EQ(first<tk::SvgPicture>(tester).asset(), CustomImages::iconPause());
  // The button takes its size; the ring lies 4 around it.
  const auto button = tester.rectOf(find::byType<PlayPauseButton>());
  // The ring is found through the tk::IgnorePointer inside the button. With a border of 4 on each
  // side it is 64 + 2 * 4 = 72 wide and starts 4 to the left, while the button still takes only 64
  // in the layout.
  const auto ring = tester.rectOf(find::descendant(find::byType<PlayPauseButton>(), find::byType<tk::IgnorePointer>()));
  EXPECT_EQ(button.width, 64);
  EXPECT_EQ(ring.width, 72);
  EXPECT_EQ(button.left - ring.left, 4);
  EXPECT_EQ(first<tk::Box>(tester).options().color, tokens().layoutSurfaceWhite);
}

// Checks the effect twice: first the style on the render node, then the text runs and the line
// that are really drawn.
TEST_P(SecondaryButtonsTest, UnderlineButtonDrawsItsTextThreeAboveItsUnderline) {
  const auto& v = tokens();
  WidgetTester tester;
  pump(tester, tk::Row({UnderlineButton("Forgot?", [] {})}));
  // One transparent text lends the underline; its shadow, 3 up, shows the glyphs.
  EXPECT_THAT(find::byType<tk::RichText>(), findsOneWidget());
  const auto style = tester.renderNode(find::byType<tk::RichText>()).props["style"];
  EXPECT_EQ(style["color"], tk::colors::transparent.value);
  EXPECT_EQ(style["decoration"], "underline");
  EXPECT_EQ(style["decorationColor"], v.textModerate.value);
  EXPECT_EQ(style["height"], 1.0);

  std::vector<tk::DrawText> texts;
  std::vector<tk::DrawLine> lines;
  // A lambda cannot name itself, so it receives itself as an argument to recurse. It has to go
  // into nested pictures, since the text may be recorded in one of those and not at the top level.
  auto walk = [&](auto& self, const std::vector<tk::DisplayItem>& items) -> void {
    for (const auto& item : items) {
      if (const auto* t = std::get_if<tk::DrawText>(&item)) texts.push_back(*t);
      if (const auto* l = std::get_if<tk::DrawLine>(&item)) lines.push_back(*l);
      if (const auto* p = std::get_if<tk::DrawPicture>(&item)) self(self, p->picture->items);
    }
  };
  walk(walk, tester.displayList().items);
  // Stops the test here if nothing was drawn, because the first text is indexed further down.
  ASSERT_FALSE(texts.empty());
  // The text may be drawn in several runs. They are joined in drawing order, and each one must
  // carry the transparent colour and the shadow, or part of the word would look different.
  std::string shown;
  for (const auto& t : texts) {
    shown += t.run.text;
    EXPECT_EQ(t.run.color.alpha(), 0);
    EXPECT_EQ(t.run.shadows, (std::vector<tk::Shadow>{{.color = v.textModerate, .offset = {0, -3}}}));
  }
  EXPECT_EQ(shown, "Forgot?");
  // Exactly one line is allowed, and the index below relies on it.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].color, v.textModerate);
  // The y axis grows downwards, so a greater dy lies lower on the screen.
  EXPECT_GT(lines[0].from.dy, texts[0].run.origin.dy);  // under the text's own baseline
}

// Runs every test above once for each mode in the shared list and uses the mode's name as the
// suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Themes, SecondaryButtonsTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::secondary_buttons_test
