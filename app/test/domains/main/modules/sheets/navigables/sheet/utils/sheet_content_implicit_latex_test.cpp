/*
 * Checks how bare TeX in markdown is put between dollar signs, and how a formula's own text is rid
 * of them. Text that is already math, code, bold or an address must come through unchanged. Both
 * tables share one struct of input and expected text, and a last test feeds in very long tokens.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct TextCase {
  const char* name;
  const char* input;
  const char* expected;
};

class ImplicitLatexTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ImplicitLatexTest, WrapsBareTex) {
  EXPECT_EQ(sheetContentMarkdownWithImplicitLatex(GetParam().input), GetParam().expected);
}

// An atom takes one sign with its operand, so "x_1^2" gives "$x_1$^2" and the second sign stays as
// text. Formulas that touch get a blank between them, as in "$x^2$ $y^3$", because "$$" would read
// as a display delimiter.
INSTANTIATE_TEST_SUITE_P(
    Atoms, ImplicitLatexTest,
    ::testing::Values(
        TextCase{"powers", "Soit x^2 + y^2", "Soit $x^2$ + $y^2$"},
        TextCase{"adjacentFormulasKeptApart", "x^2y^3", "$x^2$ $y^3$"},
        TextCase{"bracedSubscript", "a_{ij}", "$a_{ij}$"},
        TextCase{"oneSubscriptPerAtom", "x_1^2", "$x_1$^2"},
        TextCase{"trailingSign", "x_", "$x$_"},
        TextCase{"fraction", "\\frac{1}{2}", "$\\frac{1}{2}$"},
        TextCase{"shortOperand", "\\sqrt 2", "$\\sqrt 2$"},
        TextCase{"operandWithSuffix", "\\times 10^3", "$\\times 10^3$"},
        TextCase{"longWordIsNoOperand", "\\alpha abcde", "$\\alpha$ abcde"},
        TextCase{"factorials", "5! n! Bravo! Bravo !", "$5!$ $n!$ $Bravo!$ Bravo !"},
        TextCase{"commandThenSignAtEnd", "\\alpha_", "$\\alpha$_"},
        TextCase{"controlSymbol", "\\$5", "$\\$5$"},
        TextCase{"mathBraces", "{a+b} and {hello world!}", "${a+b}$ and ${hello world!}$"},
        TextCase{"proseBracesStay", "{a.b}", "{a.b}"},
        TextCase{"dollarSpansStay", "$x_1$ and $$y^2$$", "$x_1$ and $$y^2$$"},
        TextCase{"boldStays", "**x^2** y^2", "**x^2** $y^2$"},
        TextCase{"fenceStays", "```\nx^2\n```\nx^2", "```\nx^2\n```\n$x^2$"},
        TextCase{"displayBlockStays", "a^2\n$$\nx^2\n$$ b^2", "$a^2$\n$$\nx^2\n$$ $b^2$"},
        // Shown or followed as written: "$" would break them.
        TextCase{"codeSpanStays", "`a_b` and ``x^2 ` y`` z^2 `open x^2", "`a_b` and ``x^2 ` y`` $z^2$ `open $x^2$"},
        TextCase{"addressesStay", "[a_b](http://x.org/a_(b)) ![p](img/c_d.png =1x2) ](e_f",
                 "[$a_b$](http://x.org/a_(b)) ![p](img/c_d.png =1x2) ]($e_f$"},
        TextCase{"autolinksStay", "<http://x.org/a_b> <a_b@x.org> <x_1>", "<http://x.org/a_b> <a_b@x.org> <$x_1$>"},
        TextCase{"bareAddressesStay", "see https://x.org/a_b, www.x.org/c_d or first_last@x.org; y^2 a_b@c",
                 "see https://x.org/a_b, www.x.org/c_d or first_last@x.org; $y^2$ $a_b$@c"},
        TextCase{"unchangedWithoutSigns", "plain\ntext, with (parens) and $", "plain\ntext, with (parens) and $"}),
    [](const auto& info) { return std::string(info.param.name); });

class SanitizeLatexTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SanitizeLatexTest, StripsAndEscapesDollars) {
  EXPECT_EQ(sheetContentSanitizeLatexTex(GetParam().input), GetParam().expected);
}

// Whether a dollar is escaped depends on the backslashes before it: after one it is left alone,
// while two are an escaped backslash, so the dollar gets a third of its own.
INSTANTIATE_TEST_SUITE_P(Dollars, SanitizeLatexTest,
                         ::testing::Values(TextCase{"display", "$$x$$", "x"}, TextCase{"inline", " $x$ ", "x"},
                                           TextCase{"doubleAlone", "$$", ""}, TextCase{"singleAlone", "$", "\\$"},
                                           TextCase{"inner", "a $ b", "a \\$ b"},
                                           TextCase{"escaped", "a \\$ b", "a \\$ b"},
                                           TextCase{"escapedBackslash", "a \\\\$ b", "a \\\\\\$ b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Long tokens once froze the view (a scan per position over the whole token):
// these finish at once and give what a position-by-position scan gives.
TEST(ImplicitLatexTest, LongTokensAreScannedInLinearTime) {
  // With 204,800 letters, a rescan of the rest of the token from each position would take about 21
  // billion steps, so such a scan would show as a test that hangs.
  const std::string letters(200 * 1024, 'a');
  EXPECT_EQ(sheetContentMarkdownWithImplicitLatex(letters + "!"), "$" + letters + "!$");
  EXPECT_EQ(sheetContentMarkdownWithImplicitLatex(letters + "_"), "$" + letters + "$_");
  // Braces that are never closed form no group, so the text comes back as it was.
  const std::string braces(100000, '{');
  EXPECT_EQ(sheetContentMarkdownWithImplicitLatex(braces + "_"), braces + "_");
  // Only the inner pair becomes a formula; the outer braces stay as plain text around it.
  EXPECT_EQ(sheetContentMarkdownWithImplicitLatex("{{a}} !"), "{${a}$} !");
}

}  // namespace
}  // namespace quorvel
