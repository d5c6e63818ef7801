/*
 * Checks a text widget that reveals its string step by step, by moving the test clock by hand and
 * comparing what is drawn. The static helpers prefix and unitCount are tested directly, with no
 * widget tree; the other tests mount the widget in both themes and advance time in steps of 35 ms,
 * the reveal interval. Progress is counted in UTF-16 units although the strings are UTF-8 bytes,
 * so an emoji takes two steps. Completion is observed through onComplete, which must run once, and
 * not at all after the widget is removed.
 */
#include "app/lib/domains/shared/ui/components/blocks/typewriter_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::typewriter_test {

using std::chrono::milliseconds;
using tk::testing::WidgetTester;
namespace find = tk::find;

// Reads the drawn rich text instead of the text passed in, so the result is only the part revealed
// so far.
std::string shownText(const WidgetTester& tester) {
  return tester.widget<tk::RichText>(find::byType<tk::RichText>()).plainText();
}

TEST(TypewriterTextPrefix, CutsOnWholeCodePoints) {
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  struct Case {
    std::string text;
    std::size_t units;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"abc", 0, ""},
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},  // one unit per accented letter
      {"a" + face + "b", 2, "a"},             // half the pair: held back
      {"a" + face + "b", 3, "a" + face},
      {"a\xFF"
       "b",
       2, "a\xEF\xBF\xBD"},  // a stray byte shows as U+FFFD
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.units));
    EXPECT_EQ(TypewriterText::prefix(c.text, c.units), c.shown);
  }
  // One unit for a, two for the emoji and one for b.
  EXPECT_EQ(TypewriterText::unitCount("a" + face + "b"), 4U);
  // The literal is split because b is a hex digit: written together, \xFFb would be read as one
  // longer escape. The stray byte counts as one unit, so the total is 3.
  EXPECT_EQ(TypewriterText::unitCount("a\xFF"
                                      "b"),
            3U);
}

class TypewriterTextThemes : public ::testing::TestWithParam<tk::ThemeMode> {};

// A text of n units needs n + 1 ticks: "abc" is fully shown at 105 ms and completes at 140 ms. The
// emoji text has 4 units, so it takes 5 ticks, and its second tick still shows "a" because half a
// pair is not drawn.
TEST_P(TypewriterTextThemes, RevealsOneUnitPerTickAndCompletesOneTickAfterTheLast) {
  const std::string face = "\xF0\x9F\x98\x80";
  struct Case {
    std::string text;
    std::vector<std::string> shownAfterEachTick;  // the last tick completes
  };
  const std::vector<Case> cases{
      {"abc", {"a", "ab", "abc", "abc"}},
      {"a" + face + "b", {"a", "a", "a" + face, "a" + face + "b", "a" + face + "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int completions = 0;
    WidgetTester tester;
    tester.pumpWidget(testing::themedTestApp(
        GetParam(),
        TypewriterText({.text = c.text, .style = {.color = tk::Color(0xFF0000FF)}, .onComplete = [&completions] {
                          ++completions;
                        }})));
    EXPECT_EQ(shownText(tester), "");
    for (std::size_t i = 0; i < c.shownAfterEachTick.size(); ++i) {
      tester.pump(milliseconds(34));
      // Checked 1 ms before each tick is due, the last included, which pins completion to the
      // final tick itself.
      EXPECT_EQ(completions, 0) << "tick " << i;
      tester.pump(milliseconds(1));
      EXPECT_EQ(shownText(tester), c.shownAfterEachTick[i]) << "tick " << i;
    }
    EXPECT_EQ(completions, 1);
    tester.pump(milliseconds(500));
    EXPECT_EQ(completions, 1);
  }
}

// Completion is expected from mounting alone, before the clock moves; the later 200 ms must not
// report it a second time.
TEST_P(TypewriterTextThemes, EmptyTextCompletesAtOnce) {
  int completions = 0;
  WidgetTester tester;
  tester.pumpWidget(
      testing::themedTestApp(GetParam(), TypewriterText({.text = "", .onComplete = [&] { ++completions; }})));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(shownText(tester), "");
  tester.pump(milliseconds(200));
  EXPECT_EQ(completions, 1);
}

TEST_P(TypewriterTextThemes, ANewTextRestartsAndANewStyleKeepsTheProgress) {
  std::vector<std::string> completed;
  auto typewriter = [&](std::string text, tk::Color color) {
    return testing::themedTestApp(
        GetParam(), TypewriterText({.text = text, .style = {.color = color}, .onComplete = [&completed, text] {
                                      completed.push_back(text);
                                    }}));
  };
  WidgetTester tester;
  tester.pumpWidget(typewriter("hello", tk::Color(0xFF000001)));
  // 70 ms is two ticks, hence two letters.
  tester.pump(milliseconds(70));
  EXPECT_EQ(shownText(tester), "he");

  tester.pumpWidget(typewriter("hello", tk::Color(0xFF000002)));
  EXPECT_EQ(shownText(tester), "he");
  EXPECT_EQ(tester.renderNode(find::byType<tk::RichText>()).props["style"]["color"], 0xFF000002);

  tester.pumpWidget(typewriter("xyz", tk::Color(0xFF000002)));
  EXPECT_EQ(shownText(tester), "");
  tester.pump(milliseconds(35));
  EXPECT_EQ(shownText(tester), "x");
  // Three more ticks show y, show z and then complete. "hello" was replaced after two letters, so
  // it must not appear in the list.
  tester.pump(milliseconds(35 * 3));
  EXPECT_EQ(completed, std::vector<std::string>{"xyz"});
}

TEST_P(TypewriterTextThemes, StopsWhenRemoved) {
  int completions = 0;
  WidgetTester tester;
  tester.pumpWidget(
      testing::themedTestApp(GetParam(), TypewriterText({.text = "abc", .onComplete = [&] { ++completions; }})));
  tester.pump(milliseconds(35));
  tester.pumpWidget(testing::themedTestApp(GetParam(), tk::SizedBox({})));
  // The three ticks left for "abc" would take 105 ms, so a timer that outlived the widget would
  // have fired well within this second.
  tester.pump(milliseconds(1000));
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tester.takeException(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Themes, TypewriterTextThemes, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::typewriter_test
