/*
 * Checks inline tag markup from the parser through to the laid-out text. A table first pins how
 * parseInlineMarkup cuts a string into runs of text and tag name. The widget tests then mount
 * CustomRichText under each theme and look at one of two later stages: the spans in the render
 * node, for text and style, or the laid-out runs, for the fitted font size and the gradient. Each
 * widget test, or each row of its table, builds its own tester, so no tree carries over.
 */
#include "app/lib/domains/shared/ui/components/blocks/custom_rich_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/blocks/inline_markup.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/text_layout.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::rich_text_test {

using tk::testing::WidgetTester;
namespace find = tk::find;

// A run pairs its text with its tag name, and an empty name means plain text. Whatever doesn't
// form a matching pair stays in the output literally, brackets included.
TEST(InlineMarkup, SplitsTextIntoRuns) {
  struct Case {
    std::string text;
    std::vector<MarkupRun> runs;
  };
  // The rows fix the limits of a tag: the opening and closing names must match in case, the
  // content may not span lines, and a name may hold an underscore and a digit but not a hyphen. An
  // empty string gives no runs, while an empty pair gives one empty run.
  const std::vector<Case> cases{
      {"", {}},
      {"No bracket here", {{"No bracket here", ""}}},
      {"Go [highlight]far[/highlight] now", {{"Go ", ""}, {"far", "highlight"}, {" now", ""}}},
      {"[bold]word[/bold]", {{"word", "bold"}}},
      {"[Highlight]word[/highlight]", {{"[Highlight]word[/highlight]", ""}}},
      {"[highlight]two\nlines[/highlight]", {{"[highlight]two\nlines[/highlight]", ""}}},
      {"[highlight][/highlight]", {{"", "highlight"}}},
      {"[highlight]a[/highlight][gradient]b[/gradient]", {{"a", "highlight"}, {"b", "gradient"}}},
      // No nesting: the first closing tag of the same name ends the run.
      {"[highlight]a [gradient]b[/gradient][/highlight]", {{"a [gradient]b[/gradient]", "highlight"}}},
      {"[h]a[/h]b[/h]", {{"a", "h"}, {"b[/h]", ""}}},
      {"a [ b ] c[", {{"a [ b ] c[", ""}}},
      {"[highlight]x[/gradient]", {{"[highlight]x[/gradient]", ""}}},
      {"[x-y]a[/x-y] [x_1]b[/x_1]", {{"[x-y]a[/x-y] ", ""}, {"b", "x_1"}}},
      {"[[a]b[/a]", {{"[", ""}, {"b", "a"}}},
      // An unclosed tag before a pair does not hide the pair.
      {"[a]x [b]y[/b]", {{"[a]x ", ""}, {"y", "b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseInlineMarkup(c.text), c.runs);
  }
}

// The spans of the one text node: (text, colour) in order.
std::vector<std::pair<std::string, std::int64_t>> spansOf(const WidgetTester& tester) {
  const auto node = tester.renderNode(find::byType<tk::RichText>());
  std::vector<std::pair<std::string, std::int64_t>> out;
  // A node without spans gives an empty list, so the caller's comparison fails with a readable
  // difference.
  if (!node.props.contains("spans")) return out;
  for (const auto& span : node.props["spans"]["children"]) {
    // A span without a text key counts as empty text, so the run of an empty tag pair is still
    // listed with its colour.
    out.emplace_back(span.value("text", ""), span["style"]["color"].get<std::int64_t>());
  }
  return out;
}

class CustomRichTextThemes : public ::testing::TestWithParam<tk::ThemeMode> {};

TEST_P(CustomRichTextThemes, EachRunTakesTheStyleOfItsTag) {
  // 64 bits are needed because an opaque ARGB value exceeds a signed 32-bit integer: 0xFF123456 is
  // 4279383126.
  constexpr std::int64_t kText = 0xFF123456;
  constexpr std::int64_t kGrey = 0xFFB4B1A5;
  struct Case {
    std::string text;
    std::optional<tk::Color> highlightColor;
    std::vector<std::pair<std::string, std::int64_t>> spans;
  };
  // Highlighted runs are grey in both themes unless highlightColor replaces it. The bold tag
  // leaves the colour alone, and neighbouring runs with the same tag are not merged.
  const std::vector<Case> cases{
      {"Plain words", std::nullopt, {{"Plain words", kText}}},
      {"Go [highlight]far[/highlight]!", std::nullopt, {{"Go ", kText}, {"far", kGrey}, {"!", kText}}},
      {"Go [highlight]far[/highlight]!", tk::Color(0xFF00AA00), {{"Go ", kText}, {"far", 0xFF00AA00}, {"!", kText}}},
      {"[bold]word[/bold]", std::nullopt, {{"word", kText}}},
      {"[highlight][/highlight]", std::nullopt, {{"", kGrey}}},
      {"[highlight]a[/highlight][highlight]b[/highlight]", std::nullopt, {{"a", kGrey}, {"b", kGrey}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WidgetTester tester;
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Center(CustomRichText({.text = c.text,
                                               .titleSize = TitleFontSizeHelper::level2_extrabold,
                                               .fontSize = 26,
                                               .color = tk::Color(kText),
                                               .highlightColor = c.highlightColor}))));
    EXPECT_EQ(spansOf(tester), c.spans);
    // Every run is complete: the level's weight and family at the given size.
    const auto node = tester.renderNode(find::byType<tk::RichText>());
    for (const auto& span : node.props["spans"]["children"]) {
      EXPECT_EQ(span["style"]["size"], 26);
      EXPECT_EQ(span["style"]["weight"], 900);
      EXPECT_EQ(span["style"]["family"], "Manrope");
    }
  }
}

// The argument itself contains a tag. Substituting first gives "Hello [gradient]Ana[/gradient],
// [highlight]welcome[/highlight]", which splits into four runs. Reading the markup first would
// find only two and leave Ana's tags as visible text.
TEST_P(CustomRichTextThemes, ArgumentsAreSubstitutedBeforeTheMarkupIsRead) {
  auto files = std::make_shared<tk::InMemoryTranslationLoader>(
      std::map<std::string, std::string>{{"en", R"({"welcome": "Hello {name}, [highlight]welcome[/highlight]"})"}});
  WidgetTester tester;
  auto l10n = tk::Localizations::create({.supportedLocales = {tk::Locale("en")}, .fallbackLocale = tk::Locale("en")},
                                        files, std::make_shared<tk::InMemoryPreferencesStore>());
  l10n->init({tk::Locale("en")}).ignore();
  // The result of init is dropped above, so running the loop here is what lets the translations
  // load before the tree is built.
  tester.idle();
  tester.pumpWidget(testing::themedTestApp(
      GetParam(), tk::LocalizationsScope(l10n, tk::Center(CustomRichText({
                                                   .text = "welcome",
                                                   .textArgs = {{"name", "[gradient]Ana[/gradient]"}},
                                                   .color = tk::Color(0xFF000001),
                                               })))));
  const auto spans = spansOf(tester);
  // Fatal, because the lines below index up to the fourth span.
  ASSERT_EQ(spans.size(), 4U);
  EXPECT_EQ(spans[0].first, "Hello ");
  EXPECT_EQ(spans[1].first, "Ana");
  EXPECT_EQ(spans[2].first, ", ");
  EXPECT_EQ(spans[3], std::make_pair(std::string("welcome"), std::int64_t{0xFFB4B1A5}));
}

TEST_P(CustomRichTextThemes, ShrinksByStepsOfOneToFitItsBoxButNotBelowTwelve) {
  // The test measurer gives every character half the font size and lines 1.2 times it.
  struct Case {
    std::string text;
    double expectedSize;
  };
  // "Hi" at 32 is 32 wide and 38.4 high, so it stays. The 20 characters at 21 would be 210 wide
  // and wrap to two lines of 25.2, too high for 40; at 20 they are exactly 200 wide. The 400
  // letters at 12 still need 13 lines, far over the box, yet the size goes no lower.
  const std::vector<Case> cases{
      {"Hi", 32},
      {"abcdefghij abcdefghi", 20},  // 20 characters on one line of 200
      {std::string(400, 'w'), 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WidgetTester tester;
    tester.pumpWidget(testing::themedTestApp(
        GetParam(),
        tk::Center(tk::SizedBox({.width = 200, .height = 40}, CustomRichText({.text = c.text, .fontSize = 32})))));
    auto& node = static_cast<tk::RenderObjectElement&>(tester.element(find::byType<tk::RichText>()));
    // The laid-out runs carry the size that results from the fitting, which is the value under
    // test.
    const auto laid = tk::RichText::laidOutText(node);
    ASSERT_NE(laid, nullptr);
    ASSERT_FALSE(laid->runs.empty());
    EXPECT_DOUBLE_EQ(laid->runs.front().fontSize, c.expectedSize);
  }
}

// The gradient is tied to fixed coordinates and not to the width of the run. Aligning the text to
// the top left makes the position of "Hi" relative to those coordinates predictable.
TEST_P(CustomRichTextThemes, GradientRunsArePaintedOverAFixedBoxOfTheText) {
  WidgetTester tester;
  tester.pumpWidget(testing::themedTestApp(
      GetParam(), tk::Align({.alignment = tk::Alignment::topLeft()},
                            tk::SizedBox({.width = 390}, CustomRichText({.text = "[gradient]Hi[/gradient] there",
                                                                         .fontSize = 32,
                                                                         .textAlign = tk::TextAlign::left,
                                                                         .color = tk::Color(0xFF0000AA)})))));
  auto& node = static_cast<tk::RenderObjectElement&>(tester.element(find::byType<tk::RichText>()));
  const auto laid = tk::RichText::laidOutText(node);
  ASSERT_NE(laid, nullptr);
  ASSERT_EQ(laid->runs.size(), 2U);
  const auto& gradient = laid->runs[0];
  ASSERT_EQ(gradient.text, "Hi");
  ASSERT_TRUE(gradient.foreground.has_value());
  const auto& shader = *gradient.foreground;
  EXPECT_EQ(shader.kind, tk::Shader::Kind::linear);
  // Both ends share y = 25, so the colours vary only from left to right, between x = 110 and x =
  // 310.
  EXPECT_EQ(shader.from, (tk::Offset{110, 25}));
  EXPECT_EQ(shader.to, (tk::Offset{310, 25}));
  EXPECT_EQ(shader.colors, (std::vector<tk::Color>{0xFFC1A6FF, 0xFFFBCD75, 0xFF96ECAA}));
  EXPECT_EQ(shader.tileMode, tk::TileMode::clamp);
  // Wholly left of x = 110, so the clamped gradient gives it the first colour alone.
  EXPECT_LE(gradient.origin.dx + gradient.width, 110);
  // The run keeps its plain colour beside the shader, and the untagged run after it gets no shader
  // at all.
  EXPECT_EQ(gradient.color, tk::Color(0xFF0000AA));
  EXPECT_FALSE(laid->runs[1].foreground.has_value());
  EXPECT_EQ(laid->runs[1].color, tk::Color(0xFF0000AA));
}

// Runs the widget tests once per theme mode. The InlineMarkup test takes no parameter and runs
// once, since parsing involves no theme.
INSTANTIATE_TEST_SUITE_P(Themes, CustomRichTextThemes, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::rich_text_test
