// The readable-text measure of a sheet and the quiz limits drawn from it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/lib/domains/shared/utils/sheet_text_util.hpp"

namespace quorvel::sheet_text_util_test {
namespace {

// The count is taken after markers and mark-up are removed and the remaining lines are joined by
// one space. "Un", a blank line and "Deux" give 2 + 1 + 4 = 7; five marked lines of 2, 4, 4, 6 and
// 4 give 20 plus 4 joins. An emoji outside the basic plane counts as two units.
TEST(SheetTextLengthTest, CountsOnlyTheReadableBody) {
  const struct {
    const char* name;
    std::string content;
    std::size_t expected;
  } cases[] = {
      {"empty", "", 0},
      {"headings and images only", "# Titre\n## Partie 1\n![schéma](img/a.jpeg)\n###### Fin\n![](b.png)", 0},
      {"quote, bullet and number markers", "> - 1. Intro", 5},
      {"every kind of marker", "* un\n+ deux\n1) tres\n10. quatre\n> > cinq", 2 + 4 + 4 + 6 + 4 + 4},
      {"link counts its text", "Voir [le cours](https://quorvel.test/a) ici", 17},
      {"image inside a line", "A ![x](y.png) B", 3},
      {"mark-up tags", "<b>Gras</b> et <span style=\"x\">fin</span>", 11},
      {"rules", "---\n***\n_ _ _\n- - -\n> ---\ntexte", 5},
      {"a dash alone is a marker", "-\n*\n1.", 0},
      {"not markers", "-x\n1.5 kg\n#hashtag\n####### sept", 2 + 1 + 6 + 1 + 8 + 1 + 12},
      {"lines without letters or digits", "...\n— !\n\u00A0\n\t\nmot", 3},
      {"lines joined by one space", "Un\n\nDeux\r\n", 7},
      {"runs of white space", "a \t\u00A0  b\u3000\u3000c", 5},
      {"headings under a quote", "> # Titre\nCorps", 5},
      {"UTF-16 units", "Été 🎉", 6},
      {"letters of any script", "Σ = π\n٣\n日本", 5 + 1 + 1 + 1 + 2},
      {"invalid UTF-8", "\xff abc", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(sheetTextLength(c.content), c.expected) << c.name;
  EXPECT_EQ(sheetTextLength(std::nullopt), 0U);
}

// The borders 300, 700 and 1500 belong to the upper range. The item limit is 10 below 700, 15
// below 1500 and absent from there on; it is 10 even for a text too short for a quiz.
TEST(SheetTextLengthTest, QuizLimitsChangeAtTheirBorders) {
  const struct {
    std::size_t length;
    bool canGenerate;
    std::optional<int> maxItems;
  } cases[] = {
      {0, false, 10},     {299, false, 10},  {300, true, 10},           {699, true, 10},
      {700, true, 15},    {1499, true, 15},  {1500, true, std::nullopt}, {4000, true, std::nullopt},
  };
  // For 299 this builds 149 a, a line break and 149 b. Lengths below 3 are not split: at 2 the
  // second line would be empty, and at 0 the subtraction would wrap around.
  for (const auto& c : cases) {
    // Two lines, so the joining space is part of the count.
    const std::string content = c.length < 3 ? std::string(c.length, 'a')
                                             : "# Titre\n" + std::string(c.length / 2, 'a') + "\n" +
                                                   std::string(c.length - c.length / 2 - 1, 'b');
    // Proves the built text has the intended length, so a failure below points at the limits.
    ASSERT_EQ(sheetTextLength(content), c.length);
    EXPECT_EQ(canGenerateQuiz(content), c.canGenerate) << c.length;
    EXPECT_EQ(maxQuizItemsForSheet(content), c.maxItems) << c.length;
  }
  EXPECT_FALSE(canGenerateQuiz(std::nullopt));
  EXPECT_EQ(maxQuizItemsForSheet(std::nullopt), 10);
}

}  // namespace
}  // namespace quorvel::sheet_text_util_test
