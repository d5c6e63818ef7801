/*
 * Holds the markdown parser to the trees it builds for the sheets' dialect: quotes, formulas,
 * spacers, alignment markers, underlines, emoji and sized pictures beside ordinary markdown. The
 * tables of cases parse with the read view's options, print the elements as one compact string and
 * compare it with the expected one. Other tests call the formula matcher directly, switch to the
 * editor's options, or check that earlier parses and delivery through a sink do not change the
 * result.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_latex_inline_syntax.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_quote_block_syntax.hpp"

namespace quorvel {
namespace {

// A compact picture of a tree: tag[attr=value](children) and "text".
std::string show(const SheetMarkdownElement& e) {
  // The text is quoted but not escaped, so line breaks and quote signs in it appear raw in the
  // expected strings.
  if (e.isText()) return "\"" + e.text + "\"";
  std::string out = e.tag;
  for (const auto& [key, value] : e.attributes) out += "[" + key + "=" + value + "]";
  if (!e.children.empty()) {
    out += "(";
    // One blank parts siblings, so two text nodes in a row print as two quoted strings and cannot
    // pass for a single merged one.
    for (std::size_t i = 0; i < e.children.size(); ++i) out += (i ? " " : "") + show(e.children[i]);
    out += ")";
  }
  return out;
}

// The bar between top-level blocks tells two quotes apart from one quote with two lines.
std::string show(const std::vector<SheetMarkdownElement>& elements) {
  std::string out;
  for (std::size_t i = 0; i < elements.size(); ++i) out += (i ? " | " : "") + show(elements[i]);
  return out;
}

std::string readSide(std::string_view text) {
  return show(SheetMarkdownParser::parse(text, sheetContentReadMarkdownExtensionSet()));
}

// Shared by the quote, formula and dialect tables; a name has to be unique only within its own
// table.
struct ParseCase {
  const char* name;
  const char* markdown;
  const char* expected;
};

class SheetQuoteSyntaxTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SheetQuoteSyntaxTest, ReadsQuotes) { EXPECT_EQ(readSide(GetParam().markdown), GetParam().expected); }

// A single ">>" line is the body and leaves the author empty; with more lines the first one is the
// author, so ">> A" over ">> B" gives author A and body B. A bare ">>" on top therefore says that
// there is no author. The blank after the marks matters: without it ">>x" is two nested
// blockquotes. The ":::quote" form may lack its closing line and then runs to the end, but a blank
// after the bare opening makes it ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Quotes, SheetQuoteSyntaxTest,
    ::testing::Values(
        ParseCase{"aloneIsBody", ">> A", R"(sheet-quote[author=]("A"))"},
        ParseCase{"firstOfTwoIsAuthor", ">> A\n>> B", R"(sheet-quote[author=A]("B"))"},
        ParseCase{"blankLineMakesTwo", ">> A\n\n>> B", R"(sheet-quote[author=]("A") | sheet-quote[author=]("B"))"},
        ParseCase{"bareMarksEmptyAuthor", ">>\n>> body\n>> more", R"(sheet-quote[author=]("body
more"))"},
        ParseCase{"noBlankIsNestedBlockquote", ">>x", R"(blockquote(blockquote(p("x"))))"},
        ParseCase{"legacyUnclosedRunsToEnd", ":::quote A\nline 1\nline 2\n", R"(sheet-quote[author=A]("line 1
line 2"))"},
        ParseCase{"legacyClosed", ":::quote\nb\n:::\nafter", R"(sheet-quote[author=]("b") | p("after"))"},
        ParseCase{"legacyTrailingBlankDeclined", ":::quote ", R"(p(":::quote"))"},
        ParseCase{"interruptsParagraph", "text\n>> Q", R"(p("text") | sheet-quote[author=]("Q"))"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plain TEST entries further down carry this name too, but they derive from testing::Test and
// so have no GetParam.
class SheetInlineMathTest : public ::testing::TestWithParam<ParseCase> {};

// The source attribute keeps the delimiters and the child text is the bare formula: "$x$" prints
// as source=$x$ with "x" inside.
TEST_P(SheetInlineMathTest, ReadsFormulas) { EXPECT_EQ(readSide(GetParam().markdown), GetParam().expected); }

// Parentheses and brackets hold a formula only with blanks inside them. A closing dollar is
// refused when a letter such as "a" or an underscore follows: in "$x$a $y$" the dollars before a
// and y are passed over and the last one closes, giving "x$a $y". An accented letter does not
// block the closing. In "$$ $ $" the second dollar cannot close an empty formula, so the third,
// followed by a blank, does, and the formula is "$ ". A display block without its closing line
// runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Formulas, SheetInlineMathTest,
    ::testing::Values(
        ParseCase{"spacedParentheses", "( a + b )", R"(p(latex[MathStyle=text][source=( a + b )]("a + b")))"},
        ParseCase{"tightParenthesesAreText", "(a + b)", "p(\"(a + b)\")"},
        ParseCase{"spacedBrackets", "see [ a ]", R"(p("see " latex[MathStyle=display][source=[ a ]]("a")))"},
        ParseCase{"backslashOpeningNoFormula", "\\alpha (b) [c]", R"(p("\alpha (b) [c]"))"},
        ParseCase{"followedByLetterIsText", "$x$a", R"(p("$x$a"))"},
        // The lazy formula runs on to the next "$" that a blank follows.
        ParseCase{"runsToAClosingThatEndsAWord", "$x$a $y$", R"(p(latex[MathStyle=text][source=$x$a $y$]("x$a $y")))"},
        ParseCase{"chemistryAlone", "\\ce{H2O}", R"(p(latex[MathStyle=text][source=\ce{H2O}]("H2O")))"},
        ParseCase{"displayInText", "so $$a$$ here", R"(p("so " latex[MathStyle=display][source=$$a$$]("a") " here"))"},
        ParseCase{"bracketDisplay", "\\[a\\] then", R"(p(latex[MathStyle=display][source=\[a\]]("a") " then"))"},
        ParseCase{"escapedParentheses", "a \\(x^2\\) b", R"(p("a " latex[MathStyle=text][source=\(x^2\)]("x^2") " b"))"},
        ParseCase{"asterisksStayInTheFormula", "$a*b*c$", R"(p(latex[MathStyle=text][source=$a*b*c$]("a*b*c")))"},
        ParseCase{"insideBold", "**$x$**", R"(p(strong(latex[MathStyle=text][source=$x$]("x"))))"},
        ParseCase{"notInCodeSpans", "`$x$`", R"(p(code("$x$")))"},
        ParseCase{"notInFences", "```\n$x$\n```", R"(pre(code("$x$
")))"},
        ParseCase{"displayBlock", "$$\na\nb\n$$\nafter", R"(p(latex[MathStyle=display][source=$$
a
b
$$]("a
b")) | p("after"))"},
        ParseCase{"displayBlockUnclosed", "$\nx", R"(p(latex[MathStyle=display][source=$
x]("x")))"},
        ParseCase{"oneLineDisplayBlock", "\\[ x \\]", R"(p(latex[MathStyle=display][source=\[ x \]]("x")))"},
        ParseCase{"escapedClosingIsInside", "$a\\$ b$ c", R"(p(latex[MathStyle=text][source=$a\$ b$]("a\$ b") " c"))"},
        ParseCase{"signAfterClosingEndsIt", "$x$\xC3\xA9", "p(latex[MathStyle=text][source=$x$](\"x\") \"\xC3\xA9\")"},
        ParseCase{"underscoreAfterClosingIsAWord", "$x$_ $y$", R"(p(latex[MathStyle=text][source=$x$_ $y$]("x$_ $y")))"},
        ParseCase{"dollarsReadLazily", "$$ $ $", R"(p(latex[MathStyle=text][source=$$ $]("$ ") " $"))"}),
    [](const auto& info) { return std::string(info.param.name); });

// Formulas are read by hand up to a length and by the pattern past it; both
// readings must agree, and bytes that are no UTF-8 end a formula either way.
TEST(SheetInlineMathTest, LongFormulasAndInvalidBytesReadAsThePatternDoes) {
  const std::string body(1100, 'x');
  // Position 2 is the dollar sign after "a ". The matched length counts both delimiters, hence
  // 1100 + 2, while the formula leaves them out.
  const auto match = SheetContentLatexInlineSyntax::matchAt("a $" + body + "$ ok", 2);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->formula, body);
  EXPECT_EQ(match->length, body.size() + 2);
  // A pathological one meets the pattern's match limit and stays text.
  EXPECT_FALSE(SheetContentLatexInlineSyntax::matchAt("$" + std::string(3000, 'x') + "$ ok", 0));
  EXPECT_FALSE(SheetContentLatexInlineSyntax::matchAt("$a\xFF$ b", 0));
  // The lone lead byte stands behind the closing dollar, where a complete accented letter, as in
  // the next match, would let the formula end.
  EXPECT_FALSE(SheetContentLatexInlineSyntax::matchAt("$a$\xC3", 0));
  const auto accented = SheetContentLatexInlineSyntax::matchAt("$\xC3\xA9$\xC3\xA9", 0);
  ASSERT_TRUE(accented);
  EXPECT_EQ(accented->formula, "\xC3\xA9");
}

TEST(SheetInlineMathTest, ChemistryAfterTheImplicitPassKeepsItsCommand) {
  // The pass wraps the command in dollars, so the command becomes part of the formula. Read
  // without the pass's dollars, as in the bold case below, the command is itself the delimiter and
  // only "H2O" is left.
  EXPECT_EQ(readSide(sheetContentMarkdownWithImplicitLatex("l'eau \\ce{H2O}")),
            R"(p("l'eau " latex[MathStyle=text][source=$\ce{H2O}$]("\ce{H2O}")))");
  // Bold is left alone by the pass, so the syntax's own entry reads it.
  EXPECT_EQ(readSide(sheetContentMarkdownWithImplicitLatex("**\\ce{H2O}**")),
            R"(p(strong(latex[MathStyle=text][source=\ce{H2O}]("H2O"))))");
}

// Literals are split after \xAC where a letter such as a or b follows, because a hex escape
// swallows all hex digits behind it. The R"x(...)x" form is needed where the expected string
// itself contains a closing parenthesis followed by a quote sign.
class SheetBlockSyntaxTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SheetBlockSyntaxTest, ReadsTheDialect) { EXPECT_EQ(readSide(GetParam().markdown), GetParam().expected); }

// An alignment marker applies to the block on the very next line; before a blank line or at the
// end of the text it vanishes without effect. Underline signs pair only within one container, so
// one in the paragraph and one in bold both stay text, while a pair may enclose a whole bold
// element. A sign written as an entity neither opens nor closes an underline. Code spans win over
// a picture whose bracket they cross, and a size stays part of the src attribute.
INSTANTIATE_TEST_SUITE_P(
    Dialect, SheetBlockSyntaxTest,
    ::testing::Values(
        ParseCase{"spacer", "a\n\xC2\xA0\nb", R"(p("a") | sheet-spacer | p("b"))"},
        ParseCase{"twoNoBreakSpacesAreNoSpacer", "\xC2\xA0\xC2\xA0", "p(\"\xC2\xA0\xC2\xA0\")"},
        ParseCase{"centredParagraph", ":---:\ntext", R"(p[align=center]("text"))"},
        ParseCase{"justifiedHeading", "-::-\n### T", R"(h3[align=justify]("T"))"},
        ParseCase{"leftMarker", ":---\ntext", R"(p[align=left]("text"))"},
        ParseCase{"markerEndingTheTextDropped", "a\n\n---:", R"(p("a"))"},
        ParseCase{"markerBeforeBlankDropped", "---:\n\nb", R"(p("b"))"},
        ParseCase{"underline", "a \xC2\xAC" "b" "\xC2\xAC c", R"(p("a " u("b") " c"))"},
        ParseCase{"underlinePairsWithinOneContainer", "\xC2\xAC" "a **b\xC2\xAC** c",
                  "p(\"\xC2\xAC" "a \" strong(\"b\xC2\xAC\") \" c\")"},
        ParseCase{"underlineAroundAnElement", "\xC2\xAC" "a **b** c\xC2\xAC d", R"(p(u("a " strong("b") " c") " d"))"},
        ParseCase{"underlinesInNestedContainers", "- \xC2\xAC" "a\xC2\xAC **\xC2\xAC" "b\xC2\xAC**\n- c",
                  R"(ul(li(u("a") " " strong(u("b"))) li("c")))"},
        ParseCase{"entitySignsStayText", "&#172;a&not;", "p(\"\xC2\xAC" "a\xC2\xAC\")"},
        ParseCase{"entitySignInsideAnUnderline", "\xC2\xAC" "a &#172; b\xC2\xAC",
                  "p(u(\"a \xC2\xAC b\"))"},
        ParseCase{"entitySignDoesNotCloseOne", "\xC2\xAC" "a &#172; **b**", "p(\"\xC2\xAC" "a \xC2\xAC \" strong(\"b\"))"},
        ParseCase{"emoji", "ok :smile: :nope:", "p(\"ok \xF0\x9F\x98\x84 :nope:\")"},
        ParseCase{"rawHtmlStaysText", "<sheet-quote author=x>hi</sheet-quote>",
                  R"(p("<sheet-quote author=x>hi</sheet-quote>"))"},
        ParseCase{"orderedStart", "5. a\n6. b", R"(ol[start=5](li("a") li("b")))"},
        ParseCase{"task", "- [x] done", R"(ul(li[class=task-list-item](input[type=checkbox][checked=true] "done")))"},
        ParseCase{"sizedImage", "![s](<img/a b.jpeg =320x240>)", R"(p(img[alt=s][src=img/a b.jpeg =320x240]))"},
        ParseCase{"sizedImageAsWritten", "a ![s $x$](img/a b.jpeg =320x240 ) b",
                  R"x(p("a " img[alt=s $x$][src=img/a b.jpeg =320x240] " b"))x"},
        ParseCase{"sizedImageSyntaxInCode", "`![](a =1x)`", R"x(p(code("![](a =1x)")))x"},
        ParseCase{"sizedImageSyntaxInAFormula", "$![](a =1x)$",
                  R"x(p(latex[MathStyle=text][source=$![](a =1x)$]("![](a =1x)")))x"},
        ParseCase{"sizedImageSyntaxInFencedCode", "```\n![](a =1x)\n```", "pre(code(\"![](a =1x)\n\"))"},
        ParseCase{"codeOverTheImagesBracket", "![`a](b =1x)`", R"x(p("![" code("a](b =1x)")))x"},
        ParseCase{"strikeOneTilde", "~a~", R"(p(del("a")))"},
        // md4c leaves an `em` here that it never entered; the tree stays whole.
        ParseCase{"spanLeftButNeverEntered", "[](*)*", R"(p(a[href=*]))"},
        ParseCase{"spanLeftButNeverEnteredInsideOne", "*a [](*)* b*", R"(p(em("a " a[href=*] "* b*")))"},
        // Not supported by the parser: footnotes and alerts read as text.
        ParseCase{"footnoteIsText", "a[^1]\n\n[^1]: note", R"(p("a[^1]") | p("[^1]: note"))"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetMarkdownParserTest, EditorModeKeepsTableCellsAsWritten) {
  // With inline reading off, cells keep their marks as text, and so does the sized picture
  // although that option is on. Only the escaped bar changes, losing its backslash.
  SheetMarkdownParserOptions editor{.quotes = true, .inlineInTableCells = false, .sizedImages = true};
  EXPECT_EQ(show(SheetMarkdownParser::parse("| **a** | b\\|c |\n|---|---|\n| `x` | ![](i =1x) |", editor)),
            R"x(table(thead(tr(th("**a**") th("b|c"))) tbody(tr(td("`x`") td("![](i =1x)")))))x");
}

TEST(SheetMarkdownParserTest, PrivateUseCharactersOfTheTextSurvive) {
  // The four bytes are U+F0000, a private-use character; it has to come out unchanged even next to
  // a formula.
  const std::string text = "a \xF3\xB0\x80\x80 $x$";
  EXPECT_EQ(readSide(text), "p(\"a \xF3\xB0\x80\x80 \" latex[MathStyle=text][source=$x$](\"x\"))");
}

// Parses on one thread reuse their working space: what was read before, in
// one run or in separate runs, with either option set, leaves no trace.
TEST(SheetMarkdownParserTest, ReadsTheSameWhateverWasReadBefore) {
  // Mixes a heading, a marker, an underline, formulas, bold, a table and a quote, so that
  // leftovers from an earlier parse have many places to show.
  const std::string text = "# T\n:---:\nA \xC2\xAC" "u\xC2\xAC $x$ **b**\n\n| a | b |\n|---|---|\n| $y$ | c |\n\n>> Au\n>> q\n";
  const auto alone = readSide(text);
  // Pinned to a written-out tree first; otherwise the comparisons below could agree on a wrong
  // reading.
  EXPECT_EQ(alone,
            R"(h1("T") | p[align=center]("A " u("u") " " latex[MathStyle=text][source=$x$]("x") " " strong("b")) | )"
            R"(table(thead(tr(th("a") th("b"))) tbody(tr(td(latex[MathStyle=text][source=$y$]("y")) td("c")))) | )"
            R"(sheet-quote[author=Au]("q"))");
  // Grows to at least 16 KiB, far longer than the sample, so the sample is also read after a much
  // larger parse.
  std::string longText;
  while (longText.size() < 16 * 1024) longText += "| a | $x$ |\n|---|---|\n\n\xC2\xAC" "u\xC2\xAC **b** [c](d)\n\n$$\nz\n$$\n";
  const SheetMarkdownParserOptions editor{.quotes = true, .displayMath = true, .inlineInTableCells = false};
  for (const std::string& before : {std::string("[a]: https://x.org\n\n[a] $q$\n>> A\n"), longText}) {
    for (const auto& options : {sheetContentReadMarkdownExtensionSet(), editor}) {
      // The result is dropped on purpose: only what this parse leaves behind on the thread matters
      // to the read that follows, which uses the read view's options whichever set ran here.
      SheetMarkdownParser::parse(before, options);
      EXPECT_EQ(readSide(text), alone);
    }
  }
}

// Blocks handed out one by one are the list's blocks, also when one run over
// the text goes wrong half-way and the blocks start again.
TEST(SheetMarkdownParserTest, SinkGetsTheListsBlocks) {
  // A sink must treat a restart as taking back all blocks received so far. Without the clearing,
  // blocks delivered before the restart would appear twice, since delivery begins again from the
  // first one.
  struct Recorder final : SheetMarkdownBlockSink {
    std::vector<SheetMarkdownElement> blocks;
    int restarts = 0;
    void onBlock(SheetMarkdownElement&& block) override { blocks.push_back(std::move(block)); }
    void onRestart() override {
      blocks.clear();
      ++restarts;
    }
  };
  // Spacers and alignment markers are switched on here because the first text uses both.
  const SheetMarkdownParserOptions editor{.spacers = true, .quotes = true, .displayMath = true, .alignmentMarkers = true,
                                          .inlineInTableCells = false};
  struct Case {
    const char* markdown;
    SheetMarkdownParserOptions options;
    int restarts;
  };
  // Only the third text starts over: a spacer line follows its table row with no blank line
  // between, and it is parsed with the read view's options. The others, the empty text among them,
  // are delivered in one run.
  for (const auto& c : {
           Case{"# T\n:---:\nA **b**\n\n>> Au\n>> q\n\n\xC2\xA0\n\n| a |\n|---|\n\n$$\nx\n$$\n- i\n", editor, 0},
           Case{"[a]: https://x.org\n\n[a]\n>> A\n>> q\n\xC2\xA0\n", editor, 0},
           Case{"| a |\n|---|\n| b |\n\xC2\xA0\nafter\n", sheetContentReadMarkdownExtensionSet(), 1},
           Case{"", editor, 0},
       }) {
    Recorder recorder;
    SheetMarkdownParser::parse(c.markdown, c.options, recorder);
    EXPECT_EQ(show(recorder.blocks), show(SheetMarkdownParser::parse(c.markdown, c.options))) << c.markdown;
    // Checked separately because the recorder hides restarts: after the clearing, a needless one
    // would leave the same blocks.
    EXPECT_EQ(recorder.restarts, c.restarts) << c.markdown;
  }
}

}  // namespace
}  // namespace quorvel
