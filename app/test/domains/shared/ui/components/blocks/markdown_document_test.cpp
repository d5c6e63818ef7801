#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/blocks/markdown_document.hpp"

namespace quorvel::markdown_document_test {
namespace {

// A compact account of a document: P(…) paragraph, H1(…) heading, Q[…] quote,
// UL[…]/OL3[…] lists, LI[…] item, CODE"…", HR, F"…" formula block. Runs: "text"
// with its marks after a slash (e emphasis, s strong, c code, l link), $tex$
// inline and $$tex$$ display formulas, / a hard break.
std::string describe(const std::vector<MarkdownBlock>& blocks);

std::string describe(const std::vector<MarkdownSpan>& spans) {
  std::string out;
  for (const auto& s : spans) {
    if (!out.empty()) out += ",";
    switch (s.kind) {
      case MarkdownSpan::Kind::lineBreak: out += "/"; break;
      case MarkdownSpan::Kind::formula: out += s.display ? "$$" + s.text + "$$" : "$" + s.text + "$"; break;
      case MarkdownSpan::Kind::text:
        out += "\"" + s.text + "\"";
        if (s.marks != 0) {
          out += "/";
          if ((s.marks & kMarkEmphasis) != 0) out += "e";
          if ((s.marks & kMarkStrong) != 0) out += "s";
          if ((s.marks & kMarkCode) != 0) out += "c";
          if ((s.marks & kMarkLink) != 0) out += "l";
        }
        break;
    }
  }
  return out;
}

std::string describe(const std::vector<MarkdownBlock>& blocks) {
  std::string out;
  for (const auto& b : blocks) {
    if (!out.empty()) out += " ";
    switch (b.kind) {
      case MarkdownBlock::Kind::paragraph: out += "P(" + describe(b.spans) + ")"; break;
      case MarkdownBlock::Kind::heading: out += "H" + std::to_string(b.level) + "(" + describe(b.spans) + ")"; break;
      case MarkdownBlock::Kind::quote: out += "Q[" + describe(b.children) + "]"; break;
      case MarkdownBlock::Kind::bulletList: out += "UL[" + describe(b.children) + "]"; break;
      case MarkdownBlock::Kind::orderedList: out += "OL" + std::to_string(b.start) + "[" + describe(b.children) + "]"; break;
      case MarkdownBlock::Kind::listItem: out += "LI[" + describe(b.children) + "]"; break;
      case MarkdownBlock::Kind::code: out += "CODE\"" + b.spans.front().text + "\""; break;
      case MarkdownBlock::Kind::rule: out += "HR"; break;
      case MarkdownBlock::Kind::formula: out += "F\"" + b.spans.front().text + "\""; break;
    }
  }
  return out;
}

struct Case {
  const char* markdown;
  const char* expected;
};

TEST(MarkdownDocument, FindsFormulasByTheirDelimiters) {
  const std::vector<Case> cases{
      // Closing delimiters must be followed by white space, ?!.,: or the full-width marks, or the line's end.
      {"$x$ a", R"(P($x$," a"))"},
      {"$x$a", R"(P("$x$a"))"},
      {"$x$, $y$? $z$!", R"(P($x$,", ",$y$,"? ",$z$,"!"))"},
      {"$x$\xE3\x80\x82", "P($x$,\"\xE3\x80\x82\")"},
      {"$x$\xEF\xBC\x8C y", "P($x$,\"\xEF\xBC\x8C y\")"},
      // The first closing delimiter decides; the scan goes on after a refused opening.
      {"$x$a and $y$ b", R"(P("$x$a and ",$y$," b"))"},
      {"costs $5 and $10.", R"(P("costs $5 and $10."))"},
      // A backslash and the next character count as one: \$ never opens or closes.
      {"\\$x\\$ a", R"(P("$x$ a"))"},
      {"$a \\$ b$ c", R"(P($a \$ b$," c"))"},
      {"$a\\\\$ c", R"(P($a\\$," c"))"},  // an escaped backslash: the next $ closes
      {"\\(x\\\\) y", R"(P("(x\) y"))"},  // likewise, \) does not close \(
      {"$$a+b$$ inside", R"(P($$a+b$$," inside"))"},
      {"see \\(x\\) here", R"(P("see ",$x$," here"))"},
      {"( a )", R"(P($a$))"},
      {"(a) and ( b )", R"(P("(a) and ",$b$))"},
      {"[ a ]", R"(F"a")"},
      {"[ a ](http://x) link", R"(P(" a "/l," link"))"},
      {"see [ a ] here", R"(P("see ",$$a$$," here"))"},
      {"\\[a\\] and \\[b\\]", R"(P($$a$$," and ",$$b$$))"},
      // Chemistry keeps its command; its braces nest; an unclosed one is text.
      {"\\ce{H2O} is water", R"(P($\ce{H2O}$," is water"))"},
      {"\\ce{A_{2}B} and \\pu{1 mol}", R"(P($\ce{A_{2}B}$," and ",$\pu{1 mol}$))"},
      {"\\ce{H2O", R"(P("\ce{H2O"))"},
      // Empty formulas show nothing.
      {"$ $ a", R"(P(" a"))"},
      {"$$\n$$", ""},
      {"$$", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(describe(MarkdownDocument::parse(c.markdown).blocks()), c.expected);
  }
}

TEST(MarkdownDocument, BlockFormulasAreParagraphsOfTheirOwn) {
  const std::vector<Case> cases{
      {"before\n$$\nx^2\n$$\nafter", R"(P("before") F"x^2" P("after"))"},
      {"$\n a \n b \n$", "F\"a \n b\""},
      {"$$\nx\ny", "F\"x\ny\""},  // never closed: to the end
      {"\\[ x^2 \\]", R"(F"x^2")"},
      {"  \\[x\\]  ", R"(F"x")"},
      {"$$\nx\ny \\[z\\]", R"(F"x" P("y ",$$z$$))"},  // the closing line stays
      {"$$\r\nx\r\n$$\r\nafter", R"(F"x" P("after"))"},
      {"- item\n\n  $$\n  x\n  $$", R"(UL[LI[P("item") F"x"]])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(describe(MarkdownDocument::parse(c.markdown).blocks()), c.expected);
  }
}

TEST(MarkdownDocument, MarkdownNeverRewritesAFormulaAndCodeKeepsItAsWritten) {
  const std::vector<Case> cases{
      {"$a_1 * b_2 * c$ x", R"(P($a_1 * b_2 * c$," x"))"},
      {"$a\\\\b$ x", R"(P($a\\b$," x"))"},
      {"`$x$` and $y$", R"(P("$x$"/c," and ",$y$))"},
      {"```\n$$\nx $y$\n```", "CODE\"$$\nx $y$\""},
      {"    $x$ code", R"(CODE"$x$ code")"},
      {"![$x$ alt](a.png)", R"(P("$x$ alt"))"},
      {"*a* $x$ **b**", R"(P("a"/e," ",$x$," ","b"/s))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(describe(MarkdownDocument::parse(c.markdown).blocks()), c.expected);
  }
}

TEST(MarkdownDocument, ReadsCommonMarkWithoutHtmlOrExtensions) {
  const std::vector<Case> cases{
      {"<script>alert(1)</script>", R"(P("<script>alert(1)</script>"))"},
      {"<b>bold</b> &lt;i&gt;", R"(P("<b>bold</b> <i>"))"},
      {"&amp; &eacute; &#x41; &#0; &bogus;", "P(\"& \xC3\xA9 A \xEF\xBF\xBD &bogus;\")"},
      {"one\ntwo", R"(P("one two"))"},
      {"one  \ntwo", R"(P("one",/,"two"))"},
      {"# Title $x$\n## Sub", R"(H1("Title ",$x$) H2("Sub"))"},
      {"- a\n- $x$ b\n\n3. c\n4. d", R"(UL[LI[P("a")] LI[P($x$," b")]] OL3[LI[P("c")] LI[P("d")]])"},
      {"> quoted $x$\n\n---", R"(Q[P("quoted ",$x$)] HR)"},
      {"| a | b |\n|---|---|\n| 1 | 2 |", R"(P("| a | b | |---|---| | 1 | 2 |"))"},
      {"~~gone~~ [x] task", R"(P("~~gone~~ [x] task"))"},
      // The placeholders' own characters in the text are not formulas.
      {"\xF3\xB0\x80\x80 x", "P(\"\xEF\xBF\xBD x\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(describe(MarkdownDocument::parse(c.markdown).blocks()), c.expected);
  }
}

}  // namespace
}  // namespace quorvel::markdown_document_test
