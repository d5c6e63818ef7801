/*
 * Checks the string functions that turn TeX into something a PDF can show without drawing it. A
 * formula is first repaired, then written in Unicode where possible;
 * sheetPdfUnicodeLooksUnresolved() tells when TeX is still left in the result, and the HTML
 * helpers wrap either the readable text or the raw source. The functions are called here one by
 * one, on plain strings.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex_tex.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct ReadableCase {
  std::string tex;
  std::string readable;
};

// In "3\times 4", which is not a raw literal, \t is a tab: the input holds a tab and "imes", and
// the multiplication sign must still come out. An unbraced script without a Unicode form stays as
// typed, a braced one gets parentheses.
TEST(SheetPdfLatexTexTest, ReadableUnicode) {
  const std::vector<ReadableCase> cases{
      {R"(\frac{1}{2})", "1/2"},
      {R"(\frac{x}{1})", "x"},
      {R"(\frac{\frac{a}{b}}{c})", "a/b/c"},
      {"x^{2}+y_{1}", "x²+y₁"},
      {"x_{10}", "x_(10)"},
      {"e^x", "eˣ"},
      {"x^q", "x^q"},
      {R"(\sqrt{ 2 })", "√(2)"},
      {R"(\mathbb{R})", "ℝ"},
      {R"(\mathcal{A})", "A"},
      {R"(\text{si } x)", "si x"},
      {R"(a \leq b)", "a ≤ b"},
      {R"(\infty)", "∞"},
      {R"(\left( x \right))", "( x )"},
      {R"(\leftarrow)", "←"},
      {"3\times 4", "3× 4"},
      {R"(a \\ b)", "a\nb"},
      {"x^2 + 1", "x² + 1"},
      // A script whose signs have superscript forms stays one superscript;
      // one that has a character without any is written whole.
      {"x^{n+1}", "xⁿ⁺¹"},
      {"x^{-(2)}", "x⁻⁽²⁾"},
      {"x^{a,b}", "x^(a,b)"},
      {"e^{i=0}", "eⁱ⁼⁰"},
      {"x^{q}", "x^(q)"},
      {R"(e^{2\pi})", "e^(2π)"},
      // A symbol key is a whole command.
      {R"(a \leqslant b)", "a ⩽ b"},
      {R"(a \geqslant b)", "a ⩾ b"},
      {R"(\inf E)", R"(\inf E)"},
      {R"(x \in E)", "x ∈ E"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(latexToReadableUnicodeForPdf(c.tex), c.readable) << c.tex;
}

TEST(SheetPdfLatexTexTest, RepairAndHtmlForms) {
  EXPECT_EQ(sheetPdfRepairLatexTex("$$a \\Leftrighttarrow b$$"), "a \\Leftrightarrow b");
  EXPECT_EQ(sheetPdfRepairLatexTex("\\operatorname{PGCD}(a,b)"), "\\gcd(a,b)");
  // The outer dollars are removed as delimiters, and the one left inside is escaped so that it
  // reads as a character.
  EXPECT_EQ(sheetPdfRepairLatexTex("$costs 5$ $"), "costs 5\\$ ");

  EXPECT_TRUE(sheetPdfUnicodeLooksUnresolved("\\overline{x}"));
  EXPECT_TRUE(sheetPdfUnicodeLooksUnresolved("\\begin{pmatrix}"));
  EXPECT_FALSE(sheetPdfUnicodeLooksUnresolved("x² + 1"));

  EXPECT_EQ(sheetPdfInlineLatexHtml("a<b"), "<span style=\"font-style:italic\">a&lt;b</span>");
  EXPECT_EQ(sheetPdfPlainTexFallbackHtml("\\foo{\"x\"}", false),
            "<span style=\"font-family:monospace;font-size:0.9em\">\\foo{&quot;x&quot;}</span>");
  EXPECT_EQ(sheetPdfPlainTexFallbackHtml("$$a&b$$", true),
            "<p style=\"text-align:center;font-family:monospace;font-size:0.85em\">a&amp;b</p>");
}

}  // namespace
}  // namespace quorvel
