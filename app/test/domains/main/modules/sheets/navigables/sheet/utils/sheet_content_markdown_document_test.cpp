#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_element_converter.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"

namespace {

using quorvel::SheetContentMarkdownDocument;
using quorvel::SheetContentTableNode;
using namespace tk::editor;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string nbsp = "\xC2\xA0";

std::string attributionName(const Attribution& a) {
  switch (a.kind) {
    case AttributionKind::bold: return "bold";
    case AttributionKind::italics: return "italics";
    case AttributionKind::underline: return "underline";
    case AttributionKind::strikethrough: return "strike";
    case AttributionKind::code: return "code";
    case AttributionKind::link: return "link(" + a.url + ")";
  }
  return "?";
}

// A node as a line, ids left out: kind, block type, alignment, text and spans.
std::string describe(const DocumentNode& node) {
  std::string out;
  auto spans = [](const AttributedText& t) {
    std::string s;
    for (const auto& span : t.spans()) s += fmt::format(" {}{}-{}", attributionName(span.attribution), span.start, span.end);
    return s;
  };
  if (const auto* table = dynamic_cast<const SheetContentTableNode*>(&node)) {
    out = "table";
    for (const auto& row : table->rows()) {
      out += " [";
      for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
      out += "]";
    }
    return out;
  }
  if (const auto* image = dynamic_cast<const ImageNode*>(&node)) {
    const auto& size = image->expectedSize();
    return fmt::format("image {} alt={} {}x{}", image->imageUrl(), image->altText(),
                       size.width ? std::to_string(*size.width) : "", size.height ? std::to_string(*size.height) : "");
  }
  if (dynamic_cast<const HorizontalRuleNode*>(&node) != nullptr) return "rule";
  if (const auto* task = dynamic_cast<const TaskNode*>(&node)) {
    return fmt::format("task{} '{}'", task->isComplete() ? "[x]" : "[ ]", task->text().text());
  }
  if (const auto* item = dynamic_cast<const ListItemNode*>(&node)) {
    return fmt::format("{}{} '{}'{}", item->type() == ListItemType::ordered ? "ol" : "ul", item->indent(),
                       item->text().text(), spans(item->text()));
  }
  const auto& p = static_cast<const ParagraphNode&>(node);
  out = p.blockType().value_or("p");
  if (const auto align = p.metadataString(metadata_keys::textAlign)) out += " " + *align;
  if (const auto author = p.metadataString(metadata_keys::quoteAuthor)) out += " by '" + *author + "'";
  return out + " '" + p.text().text() + "'" + spans(p.text());
}

std::vector<std::string> describe(const Document& document) {
  std::vector<std::string> out;
  for (const auto& node : document.nodes()) out.push_back(describe(*node));
  return out;
}

std::string roundTrip(const std::string& content) {
  return SheetContentMarkdownDocument::serializeDocument(*SheetContentMarkdownDocument::deserializeDocument(content));
}

struct CodecCase {
  std::string name;
  std::string content;
  std::vector<std::string> document;
  std::string written;  // empty: the content itself
};

TEST(SheetContentMarkdownDocument, ContentToDocumentToContent) {
  const std::vector<CodecCase> cases = {
      {"chapter", "## T", {"header2 'T'"}, ""},
      {"aligned section with spans", ":---:\n### **a** ¬b¬", {"header3 center 'a b' bold0-1 underline2-3"}, ""},
      {"aligned paragraph opening with no-break spaces", "---:\n" + nbsp + nbsp + "  \nM", {"p right '\u00A0\u00A0\nM'"}, ""},
      {"hard break", "a  \nb", {"p 'a\nb'"}, ""},
      {"soft break becomes hard", "a\nb", {"p 'a\nb'"}, "a  \nb"},
      {"spans", "[l](u) ~s~ `c` *i* **b**",
       {"p 'l s c i b' link(u)0-1 strike2-3 code4-5 italics6-7 bold8-9"}, ""},
      {"nested spans", "**a *b* c**", {"p 'a b c' bold0-5 italics2-3"}, ""},
      {"ordered renumbered", "1. a\n2. b", {"ol0 'a'", "ol0 'b'"}, "  1. a\n  1. b"},
      {"nested unordered", "  * a\n    * b", {"ul0 'a'", "ul1 'b'"}, ""},
      {"ordered under ordered", "  1. a\n     1. b", {"ol0 'a'", "ol1 'b'"}, ""},
      {"unordered under ordered", "  1. a\n     * b\n\ntext", {"ol0 'a'", "ul1 'b'", "p 'text'"}, ""},
      // Written bare, the box-like formula would make the item a task.
      {"item opening with a box-like formula", "1.\n   [ ] ]", {"ol0 '[ ] ]'"}, "  1. &#91; &#93; &#93;"},
      {"under an empty item", "  1. \n     * b", {"ol0 ''", "ul1 'b'"}, ""},
      {"task then text", "- [x] t\nb", {"task[x] 't'", "p 'b'"}, "- [x] t\n\nb"},
      {"task then item", "- [ ] t\n  * c", {"task[ ] 't'", "ul0 'c'"}, "- [ ] t\n\n* c"},
      {"tasks", "- [ ] a\n- [x] b", {"task[ ] 'a'", "task[x] 'b'"}, ""},
      // The box is no bracket formula's opening.
      {"task holding a bracket formula", "- [ ] [ a ]\n- [x] b ]", {"task[ ] '[ a ]'", "task[x] 'b ]'"},
       "- [ ] [ a ]\n- [x] b &#93;"},
      // md4c leaves the item with its strikethrough open: the next item is no child of it.
      {"item after a span left open", "- ~[](~)\n- [ ]\nb", {"ul0 ''", "task[ ] 'b'"}, "  * \n\n- [ ] b"},
      {"quote with author", ">> A\n>> B", {"quote by 'A' 'B'"}, ">> A\n>> B\n"},
      {"quote with an empty body", ">> A\n>> ", {"quote by 'A' ''"}, ">> A\n>> \n"},
      {"quote without author, two lines", ":::quote\nx\ny\n:::", {"quote by '' 'x\ny'"}, ">>\n>> x\n>> y\n"},
      {"quote then text", ">> A\n>> B\n\n\ntext", {"quote by 'A' 'B'", "p 'text'"}, ""},
      {"blockquote", "> q", {"blockquote 'q'"}, ""},
      {"code", "```\na\n\n    b\n```", {"code 'a\n\n    b'"}, ""},
      {"display block holding a sized picture", "$\n![](`=x)", {"displayMath '$\n![](`=x)'"}, ""},
      // The backslash is no escape of the character after it, which the
      // parser's own stand-ins use.
      {"backslash before a private-use character", "\\\U000F0000$$$", {"p '\\\U000F0000$$$'"}, ""},
      {"code holding a sized picture", "`![](a =1x)`", {"p '![](a =1x)' code0-10"}, ""},
      // Cells and quotes are kept as written, and a formula is the TeX it shows.
      {"table cell holding a sized picture", "| ![](s =1x) |\n|---|", {"table [![](s =1x)]"}, ""},
      {"quote holding a sized picture", ">> A\n>> ![](g =1x)", {"quote by 'A' '![](g =1x)'"}, ">> A\n>> ![](g =1x)\n"},
      {"formula holding a sized picture", "$![](a =1x)$", {"p '$![](a =1x)$'"}, ""},
      {"code with a fence inside", "````\n```\n````", {"code '```'"}, ""},
      {"display block holding a row then a spacer line", "$$\n| a |\n" + nbsp + "\n$$",
       {"displayMath '$$\n| a |\n" + nbsp + "\n$$'"}, ""},
      {"code holding a row then a spacer line", "```\n| a |\n" + nbsp + "\n```", {"code '| a |\n" + nbsp + "'"}, ""},
      {"rule", "---", {"rule"}, ""},
      {"image then text", "![x](img/a.jpeg =320x240)\ntext", {"image img/a.jpeg alt=x 320x240", "p 'text'"},
       "![x](img/a.jpeg =320x240)\n\ntext"},
      {"image alt over two lines", "![a\nb](p.png)", {"image p.png alt=a\nb x"}, "![a b](p.png)"},
      {"image half sized", "![](img/a.jpeg =320x)", {"image img/a.jpeg alt= 320x"}, ""},
      // Written bare, the parenthesis would end the address: the image became text.
      {"image address with a parenthesis", "![x](a\\(n)", {"image a(n alt=x x"}, "![x](<a(n>)"},
      {"image address of a backslash", "![](\\\\)", {"image \\ alt= x"}, ""},
      // A break cannot stand in an address: written empty, not as "<>".
      {"image address of a line break", "![](&#13;)", {"image \r alt= x"}, "![]()"},
      // The reader puts a sized address in angle brackets: its escapes count.
      {"sized image address of backslashes", "![](\\\\\\ =3x)", {"image \\\\ alt= 3x"}, "![](\\\\\\\\ =3x)"},
      // Bracketed bare, the address lost its own "=x" to the reader.
      {"image address ending as a size does", "![](e =x =x)", {"image e =x alt= x"}, ""},
      {"image address with a size-like end after a parenthesis", "![](()=x)", {"image ()=x alt= x"}, "![](<()=x>)"},
      // Bare, the reader could not tell where these sized addresses end.
      {"sized image address holding a parenthesis", "![](<a)b =1x2>)", {"image a)b alt= 1x2"}, ""},
      {"sized image address opening with a blank", "![](< a =1x2>)", {"image  a alt= 1x2"}, ""},
      {"sized image without an address", "![](< =1x2>)", {"image  alt= 1x2"}, ""},
      // Bare, the reader would take "=x" for a size and trim the no-break
      // space off the address.
      {"image address opening with a no-break space", "![](<\u00A0=x>)", {"image \u00A0=x alt= x"}, ""},
      {"image then a sized-looking line", "![]()\n\nm=1x)", {"image  alt= x", "p 'm=1x)'"}, ""},
      {"image address holding a reference", "![](a&#38;amp;b)", {"image a&amp;b alt= x"}, ""},
      {"image address opening a formula", "![](\\\\[*)", {"image \\[* alt= x"}, "![](%5C%5B*)"},
      // Written bare, the two "$" made a formula of the image's end.
      {"image text and address as one formula", "![$\nb](a$)", {"image a$ alt=$\nb x"}, "![&#36; b](a$)"},
      {"image text ending with a backslash", "![a\\\\](p.png)", {"image p.png alt=a\\ x"}, "![a&#92;](p.png)"},
      // A control character ends a bare address: the link became text.
      {"link address with a control character", "[l]($\x01$)", {"p 'l' link($\x01$)0-1"}, "[l](<\\$\x01\\$>)"},
      {"table", "| a | b |\n|---|---|\n| c |", {"table [a,b] [c,]"}, "| a | b |\n|---|---|\n| c |  |"},
      {"table cells keep their markdown", "| **a** | x \\| y |\n|---|---|", {"table [**a**,x | y]"}, ""},
      {"spacer after image", "![x](a.png)\n\n" + nbsp, {"image a.png alt=x x", "p ''"}, ""},
      {"legacy spacer right after image", "![x](a.png)\n" + nbsp, {"image a.png alt=x x", "p ''"},
       "![x](a.png)\n\n" + nbsp},
      {"spacer after rule", "---\n\n" + nbsp, {"rule", "p ''"}, ""},
      {"spacer after table", "| a |\n|---|\n\n\n" + nbsp, {"table [a]", "p ''"}, ""},
      {"spacer after list", "  * a\n\n" + nbsp, {"ul0 'a'", "p ''"}, ""},
      {"spacers after heading", "## T\n\n" + nbsp + "\n\n" + nbsp, {"header2 'T'", "p ''", "p ''"}, ""},
      {"empty", "", {"p ''"}, nbsp},
      {"escaped heading", "&#35;# x", {"p '## x'"}, ""},
      {"escaped list", "1&#46; x", {"p '1. x'"}, ""},
      {"escaped bold", "&#42;&#42;", {"p '**'"}, ""},
      {"escaped underline sign", "&#172;", {"p '¬'"}, ""},
      {"display maths", "$$\nx\n$$", {"displayMath '$$\nx\n$$'"}, ""},
      {"display maths between paragraphs", "a\n\n$$\n\\frac{1}{2}\n$$\n\nb",
       {"p 'a'", "displayMath '$$\n\\frac{1}{2}\n$$'", "p 'b'"}, ""},
      {"inline formula kept", "so $a*b_{i}$ and x^2", {"p 'so $a*b_{i}$ and x^2'"}, ""},
      {"bare address stays text", "see www.example.com or a@b.org", {"p 'see www.example.com or a@b.org'"},
       "see www&#46;example.com or a&#64;b.org"},
      // In brackets it is a link of the writer, whatever its address.
      {"written link to its own text", "[www.x.org](http://www.x.org) [u](u)",
       {"p 'www.x.org u' link(http://www.x.org)0-9 link(u)10-11"}, "[www&#46;x.org](http://www.x.org) [u](u)"},
      // The bare address runs into the formula: its address is no longer its text.
      {"bare address into a formula", "www.x.o.$$$$`\r$$`", {"p 'www.x.o.$$$$$$' link(http://www.x.o.$$$$)0-12 code12-14"},
       "[www&#46;x.o.&#36;&#36;&#36;&#36;](<http://www.x.o.\\$\\$\\$\\$>)`$$`"},
      {"formulas keep their delimiters", "( a + b ) and \\(c\\), \\ce{H2O}, [ d ] and \\[e\\] or $$f$$",
       {"p '( a + b ) and \\(c\\), \\ce{H2O}, [ d ] and \\[e\\] or $$f$$'"}, ""},
      {"styled formula", "**\\(a*b\\)** x", {"p '\\(a*b\\) x' bold0-7"}, ""},
      {"one-line display maths", "\\[x^2\\]", {"displayMath '\\[x^2\\]'"}, ""},
      // Read as a paragraph's text, such a formula keeps its alignment; after a
      // break, the same text is a plain paragraph written back the same way.
      {"aligned formula paragraph", "-::-\n$$ a $$", {"displayMath justify '$$ a $$'"}, ""},
      {"aligned formula after a break", "-::-\n\\\n$$ a $$", {"p justify '$$ a $$'"}, "-::-\n$$ a $$"},
      {"aligned display block", ":---:\n$$\nx\n$$", {"displayMath '$$\nx\n$$'"}, "$$\nx\n$$"},
      {"display maths in single dollars", "$\nx\n$", {"displayMath '$\nx\n$'"}, ""},
      {"list then blank lines", "  * a\n\n\n\n", {"ul0 'a'", "p ''"}, "  * a\n\n" + nbsp},
      {"code span in a dollar run", "`$a` b$", {"p '$a b$' code0-2"}, ""},
      {"dollar run around a code span", "x $y `z` w$ v `u$`", {"p 'x $y `z` w$ v u$' code14-16"}, ""},
      {"crossing emphasis", "**a *b** c*", {"p 'a b c' italics0-5"}, "*a b c*"},
      {"two breaks make an empty line", "a\\\n\\\nb", {"p 'a\n\nb'"}, "a\n\nb"},
      // Written as a block of its own, white space reads back as a spacer.
      {"white space after an empty line", "a\\\n\\\n" + nbsp + "\t", {"p 'a\n\n\u00A0\t'"}, "a\n\n" + nbsp},
      {"white space after a rule", "***\n\f\n\\\nu", {"rule", "p '\f\n\nu'"}, "---\n\n" + nbsp + "\n\nu"},
      {"white space before an empty line", ":---:\n" + nbsp + "\t\\\n\\\nb", {"p center '\u00A0\t\n\nb'"},
       nbsp + "\n\nb"},
      {"loose item", "  * a\n\n    b", {"ul0 'a\n\nb'"}, ""},
      // No-break spaces make a line of text, not a blank line after the list.
      {"loose item of no-break spaces", "  * a\n\n    " + nbsp + nbsp, {"ul0 'a\n\n\u00A0\u00A0'"}, ""},
      {"indented display delimiter", "  $$\nx", {"p '$$\nx'"}, "&#36;$  \nx"},
      {"unclosed display block before a one-line one", "$\n\n\\[a\\]", {"displayMath '$'", "displayMath '\\[a\\]'"},
       ""},
      {"items after a heading in an item", "  * a\n    # h\n     1. b\n     * c", {"ul0 'a'", "header1 'h'", "ol1 'b'", "ul1 'c'"},
       "  * a\n\n# h\n\n  1. b\n     * c"},
      {"empty item then another kind", "  * a\n    1. \n    * c", {"ul0 'a'", "ol1 ''", "ul1 'c'"}, ""},
      {"NUL", std::string("a\0b", 3), {"p 'a\uFFFDb'"}, "a\uFFFDb"},
      // Written bare, a carriage return ends the line.
      {"carriage return", "a&#13;b&#13;", {"p 'a\rb\r'"}, ""},
      // Nor can a formula hold one: its opening is written as text.
      {"carriage return in a formula", "## a &#36;&#13; $", {"header2 'a $\r $'"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = SheetContentMarkdownDocument::deserializeDocument(c.content);
    EXPECT_THAT(describe(*document), ElementsAreArray(c.document));
    const auto written = SheetContentMarkdownDocument::serializeDocument(*document);
    EXPECT_EQ(written, c.written.empty() ? c.content : c.written);
    // What is written reads back to itself.
    EXPECT_EQ(roundTrip(written), written);
  }
}

TEST(SheetContentMarkdownDocument, TypedTextComesBackAsTyped) {
  const std::vector<std::string> texts = {
      "## x", "1. x", "1) x", "> x", ">> x", "---", "| a |", "```", ":---:", ":::quote", "**", "¬", "- x",
      "+ x", "* x", "# x #", "a\n= b", "a\n- b", "[l](u)", "<b>hi</b>", "&amp; &#35;", "x\\*y", "_x_", "a_b_c",
      "snake_case", "~s~", "`c`", "![i](p)", "  lead", "a\n" + nbsp + "\nb", "$a*b$", "\\alpha", "x^2", "5$",
      "a  b", "[^1]", "www.x.org", "https://x.org", "a@b.c", "end  ", "!", "$a$_b_", "___ ___", "a\n$$\nb",
      "a\\ ", "x\f_a_", "\f_a\n_", "1._a_", "\u00AB_a_", "a\u00A0_b_",
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    Document document({ParagraphNode::make("p", AttributedText(t)), ListItemNode::make("l", ListItemType::ordered, AttributedText(t)),
                       ParagraphNode::make("h", AttributedText(t), {{"blockType", std::string("header3")}}),
                       ParagraphNode::make("q", AttributedText(t), {{"blockType", std::string("blockquote")}})});
    const auto written = SheetContentMarkdownDocument::serializeDocument(document);
    const auto read = SheetContentMarkdownDocument::deserializeDocument(written);
    ASSERT_EQ(read->size(), 4U) << written;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto node = std::dynamic_pointer_cast<const TextNode>(read->nodeAt(i));
      ASSERT_NE(node, nullptr) << written;
      // A heading is one line: its line feeds are written as blanks.
      auto expected = t;
      if (i == 2) std::replace(expected.begin(), expected.end(), '\n', ' ');
      EXPECT_EQ(node->text().text(), expected) << written;
      EXPECT_TRUE(node->text().spans().empty()) << written;
    }
  }
}

TEST(SheetContentMarkdownDocument, SpansSurviveAWriteAndARead) {
  const std::vector<AttributedText> texts = {
      AttributedText("bold then plain", {{Attribution::bold(), 0, 4}}),
      AttributedText("trailing blank ", {{Attribution::bold(), 9, 15}}),
      AttributedText("over\nlines", {{Attribution::underline(), 0, 10}}),
      AttributedText("a*b", {{Attribution::bold(), 0, 3}}),
      AttributedText("code `tick`", {{Attribution::code(), 5, 11}}),
      AttributedText("link text", {{Attribution::link("https://x.org/a b"), 0, 4}}),
      AttributedText("overlap", {{Attribution::bold(), 0, 4}, {Attribution::underline(), 2, 7}}),
      AttributedText("bold\nover lines", {{Attribution::bold(), 0, 9}}),
      AttributedText("a\n- b", {{Attribution::bold(), 0, 5}}),
      // Addresses with brackets and backslashes come back as they were.
      AttributedText("l m n", {{Attribution::link(">"), 0, 1}, {Attribution::link("a <b>"), 2, 3}, {Attribution::link("x\\"), 4, 5}}),
      AttributedText("l m", {{Attribution::link("a\\*"), 0, 1}, {Attribution::link("(a\\)"), 2, 3}}),
      // Addresses that are their text, as a bare address is.
      AttributedText("www.x.org a@b.c", {{Attribution::link("http://www.x.org"), 0, 9}, {Attribution::link("mailto:a@b.c"), 10, 15}}),
      // md4c reads a bare web address on past the link's ")".
      AttributedText("l2 m$3 n4", {{Attribution::link("http://x.o"), 0, 1}, {Attribution::italics(), 1, 2}, {Attribution::link("www.y.o"), 3, 4},
                                    {Attribution::bold(), 5, 6}, {Attribution::link("ftp://z.o"), 7, 8}, {Attribution::strikethrough(), 8, 9}}),
      AttributedText("l2 m3", {{Attribution::link("a www.x.o"), 0, 1}, {Attribution::italics(), 1, 2},
                               {Attribution::link("a(https://x.o *www.y.o"), 3, 4}, {Attribution::bold(), 4, 5}}),
      // A sized picture's syntax in an address would be read as a picture.
      AttributedText("l m", {{Attribution::link("a![](b =1x2)"), 0, 1}, {Attribution::link("$![](b=x)$"), 2, 3}}),
      // Read as a link reference definition, the paragraph would be lost.
      AttributedText("]: a", {{Attribution::link("u"), 0, 4}, {Attribution::code(), 0, 2}}),
  };
  for (const auto& t : texts) {
    Document document({ParagraphNode::make("p", t)});
    const auto written = SheetContentMarkdownDocument::serializeDocument(document);
    const auto read = SheetContentMarkdownDocument::deserializeDocument(written);
    const auto node = std::dynamic_pointer_cast<const TextNode>(read->nodeAt(0));
    ASSERT_NE(node, nullptr);
    auto expected = t;
    // Emphasis markers never touch blanks: the span loses its blank.
    if (t.text() == "trailing blank ") expected = AttributedText("trailing blank ", {{Attribution::bold(), 9, 14}});
    EXPECT_EQ(node->text(), expected) << written;
  }
}

// Markers next to signs or to other markers that Markdown would not read as
// emphasis: the span is left out rather than written as literal signs, and
// what is written reads back to itself.
TEST(SheetContentMarkdownDocument, WritesOnlyMarkersThatReadBack) {
  struct Case {
    std::string name;
    AttributedText text;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"opening between a letter and a sign", AttributedText("x(y)", {{Attribution::bold(), 1, 4}}), "x(y)"},
      {"bold crossing italics", AttributedText("abcdefg", {{Attribution::bold(), 0, 4}, {Attribution::italics(), 2, 7}}),
       "**ab*cd***efg"},
      // Of two spans opening together the longer one is the outer one: bold
      // opened first made a "***" run, and was left out.
      // Italics cut where the bold crossed them are whole again once the
      // bold is left out.
      {"emphasis cut by a span left out",
       AttributedText("$$\x01({", {{Attribution::italics(), 0, 1}, {Attribution::bold(), 1, 3}, {Attribution::italics(), 2, 4},
                                    {Attribution::link(""), 3, 5}}),
       "*&#36;*$*\x01[(](<>)*[{](<>)"},
      {"bold opening inside a strike reopened",
       AttributedText("#x{{", {{Attribution::italics(), 0, 2}, {Attribution::strikethrough(), 1, 4}, {Attribution::bold(), 2, 3}}),
       "*#~x~*~**{**{~"},
      {"italics cut by bold before a blank", AttributedText("ab cd", {{Attribution::bold(), 0, 2}, {Attribution::italics(), 1, 5}}),
       "**a*b*** *cd*"},
      {"bold then italics", AttributedText("ab", {{Attribution::bold(), 0, 1}, {Attribution::italics(), 1, 2}}), "**a**b"},
      {"strike then strike", AttributedText("ab", {{Attribution::strikethrough(), 0, 1}, {Attribution::bold(), 1, 2}}),
       "~a~**b**"},
      {"underscore after a marker", AttributedText("a_b", {{Attribution::bold(), 0, 1}}), "**a**&#95;b"},
      {"backslash before a marker", AttributedText("a\\b", {{Attribution::bold(), 2, 3}}), "a&#92;**b**"},
      {"backslash before a blank ending the line", AttributedText("a\\ "), "a&#92;&#32;"},
      {"backslash before a carriage return", AttributedText("\\\r"), "&#92;&#13;"},
      // Trimmed, the line would read as a display formula of its own.
      {"display formula between no-break spaces", AttributedText("a\n\u00A0\\[x\\]\u00A0\nb"),
       "a  \n&#160;\\[x\\]&#160;  \nb"},
      {"marker signs in an address", AttributedText("a l b", {{Attribution::strikethrough(), 0, 5}, {Attribution::link("~*_`"), 2, 3}}),
       "~a [l](\\~\\*\\_\\`) b~"},
      {"formula then bold", AttributedText("$x$y", {{Attribution::bold(), 3, 4}}), "$x$**y**"},
      {"formula over a marker", AttributedText("a $x y $.", {{Attribution::italics(), 0, 4}}), "*a &#36;x* y $."},
      {"bold over a sign in a word", AttributedText("a\u00ABb\u00BBc", {{Attribution::bold(), 1, 6}}), "a\u00ABb\u00BBc"},
      {"bold over a symbol in a word", AttributedText("a\u20ACb", {{Attribution::bold(), 1, 4}}), "a**\u20ACb**"},
      {"empty line", AttributedText("a\n\nb", {{Attribution::bold(), 0, 4}}), "**a**\n\n**b**"},
      // A run that can open and close would close the unclosed "***" first.
      {"opener closing an earlier run",
       AttributedText("a=bc", {{Attribution::bold(), 0, 4}, {Attribution::italics(), 0, 1}, {Attribution::italics(), 3, 4}}),
       "***a*=bc**"},
      {"opener between two signs after an unclosed marker",
       AttributedText("_\\p", {{Attribution::italics(), 0, 3}, {Attribution::bold(), 1, 3}}), "*&#95;\\p*"},
      // Each block's look-alikes are escaped as they would be alone.
      {"formula look-alikes after an empty line", AttributedText("$_$_O\n\n$$_$_$$_x"),
       "&#36;&#95;$&#95;O\n\n&#36;&#36;&#95;$_$$&#95;x"},
      {"formula running on over a marker", AttributedText("$$$!$$", {{Attribution::italics(), 4, 6}}),
       "&#36;&#36;&#36;!*$$*"},
      // The marker opens after the break, right before the "_".
      {"underline from a line break", AttributedText("u\n_\uFFFD", {{Attribution::underline(), 1, 4}}),
       "u  \n\u00AC&#95;\uFFFD\u00AC"},
      {"underline over an empty line", AttributedText("$\n\n_\uFFFD", {{Attribution::underline(), 0, 5}}),
       "\u00AC$\u00AC\n\n\u00AC&#95;\uFFFD\u00AC"},
      // Each block's part of an emphasis is cut to its text, as a lone part is.
      {"italics over an empty line", AttributedText("a\t\n\nb", {{Attribution::italics(), 0, 5}}), "*a*&#9;\n\n*b*"},
      // After the empty line both spans cover the same text: their order is
      // the one the reader's spans get, whatever went before the line.
      // Each piece of code between other markers takes its own blanks.
      {"code crossing a strike", AttributedText(" x ", {{Attribution::code(), 0, 3}, {Attribution::strikethrough(), 1, 3}}),
       "` `~`x `~"},
      // A blank in code is no blank next to the marker: the strike keeps it.
      {"strike over code opening with a blank", AttributedText(" x", {{Attribution::code(), 0, 2}, {Attribution::strikethrough(), 0, 2}}),
       "~` x`~"},
      // The reader keeps the inner of two nested links.
      {"link inside a link", AttributedText("ab", {{Attribution::link("u"), 0, 2}, {Attribution::link("v"), 1, 2}}),
       "a[b](v)"},
      {"links over the same text", AttributedText("ab", {{Attribution::link("u"), 0, 2}, {Attribution::link("v"), 0, 2}}),
       "[ab](v)"},
      {"crossing links", AttributedText("abc", {{Attribution::link("u"), 0, 2}, {Attribution::link("v"), 1, 3}}),
       "[a](u)[bc](v)"},
      // A formula opened in the address would close in the text after it.
      {"address opening a formula", AttributedText("l} c", {{Attribution::link("\\ce{"), 0, 1}}), "[l](%5Cce{)} c"},
      // Escaped by a backslash, md4c reads "http://\\~" as an address of its
      // own, and a strike or emphasis around the link loses a marker.
      {"address opening with a tilde", AttributedText("ls", {{Attribution::link("http://~"), 0, 1}, {Attribution::strikethrough(), 1, 2}}),
       "[l](<http://&#126;>)~s~"},
      {"emphasis around an address opening with its marker",
       AttributedText("l", {{Attribution::italics(), 0, 1}, {Attribution::link("*http://**"), 0, 1}}),
       "*[l](\\*http&#58;//&#42;\\*)*"},
      // Code needing a fence longer than the reader takes is written as text,
      // and its blank then ends the emphasis as any other.
      {"emphasis over code written as text",
       AttributedText(std::string(32, '`') + " ", {{Attribution::italics(), 0, 33}, {Attribution::code(), 0, 33}}),
       "*" + [] { std::string r; for (int i = 0; i < 32; ++i) r += "&#96;"; return r; }() + "*&#32;"},
      {"address with a line break", AttributedText("l", {{Attribution::link("\r~"), 0, 1}}), "[l](\\~)"},
      // Touching links whose addresses are written alike read back as one.
      {"touching links written alike",
       AttributedText("lmn", {{Attribution::link("\n"), 0, 1}, {Attribution::link(""), 1, 2}, {Attribution::link("\r"), 2, 3}}),
       "[lmn](<>)"},
      {"touching links alike once percent-encoded",
       AttributedText("lm n", {{Attribution::link("\\ce{"), 0, 1}, {Attribution::link("%5Cce{"), 1, 2}, {Attribution::link("u"), 3, 4}}),
       "[lm](%5Cce{) [n](u)"},
      {"address losing its parentheses", AttributedText("l", {{Attribution::link("\\ce{(}"), 0, 1}}), "[l](%5Cce{%28})"},
      // "[^" would open a footnote, which the reader keeps as text.
      // "![" opens a picture to the reader, hiding the bracket formula.
      {"sign before a bracket formula", AttributedText("![ $ ][$"), "&#33;[ $ ]&#91;$"},
      {"link text opening with a caret", AttributedText("^", {{Attribution::link("u"), 0, 1}}), "[&#94;](u)"},
      // "[ " would open a bracket formula, closed by any " ]" after it.
      {"link text opening with a blank", AttributedText(" b c ]", {{Attribution::link("u"), 0, 2}}), "[&#32;b](u) c &#93;"},
      // Left without its first line's part, the bold opens after the break:
      // the underscore next to the break is no bound any more.
      {"emphasis part left alone after a break",
       AttributedText("$$_\nx", {{Attribution::bold(), 0, 1}, {Attribution::italics(), 1, 3}, {Attribution::bold(), 2, 5}}),
       "**$**$_  \n**x**"},
      // U+061D is a sign from Unicode 14 on, but a letter-like character to
      // the reader's older tables: markers next to it are judged as it does.
      {"sign newer than the reader's tables", AttributedText("t\u061D~", {{Attribution::strikethrough(), 1, 2}, {Attribution::italics(), 2, 3}}),
       "t~\u061D~*&#126;*"},
      // The underline closes with the bold below it, and is written again
      // after the break: the pieces nest as the spans read back do.
      {"span closing with the one below it",
       AttributedText("ab\ncd", {{Attribution::bold(), 0, 2}, {Attribution::underline(), 1, 5}, {Attribution::italics(), 1, 2}}),
       "**a*\u00ACb\u00AC***  \n\u00ACcd\u00AC"},
      // Closed at the break with the underline, the italics open again after
      // the blank, as they do around the first line's.
      {"emphasis opening again before a blank",
       AttributedText("\tu\n\tu", {{Attribution::italics(), 0, 5}, {Attribution::underline(), 0, 2}, {Attribution::underline(), 3, 5}}),
       "\u00AC\t*u*\u00AC  \n\u00AC\t*u*\u00AC"},
      // Closed or opened again with the underline below it, emphasis next to
      // a blank would read back holding it, or not at all: it is cut there.
      {"emphasis closing with a span below before a blank",
       AttributedText("ab c", {{Attribution::underline(), 0, 3}, {Attribution::italics(), 1, 4}}), "\u00ACa*b* \u00AC*c*"},
      {"emphasis opening again with a span below after a blank",
       AttributedText("ab c", {{Attribution::underline(), 0, 2}, {Attribution::bold(), 1, 4}}), "\u00ACa**b**\u00AC **c**"},
      {"spans over an empty line", AttributedText("a\n\nb", {{Attribution::underline(), 0, 4}, {Attribution::italics(), 3, 4}}),
       "\u00ACa\u00AC\n\n*\u00ACb\u00AC*"},
      // md4c reads a bare web address on into the text right after the link.
      {"web address before emphasis",
       AttributedText("l2 m 3 n4", {{Attribution::link("http://x.o"), 0, 1}, {Attribution::italics(), 1, 2}, {Attribution::link("www.y.o"), 3, 4},
                                    {Attribution::italics(), 5, 6}, {Attribution::link("a (www.x.o"), 7, 8}, {Attribution::italics(), 8, 9}}),
       "[l](<http://x.o>)*2* [m](www.y.o) *3* [n](<a (www&#46;x.o>)*4*"},
      // md4c also reads one opening further in on past a line break right
      // after the link, and writes the break out again as text.
      {"web address in an address before a line break", AttributedText("l\n c", {{Attribution::link("a(www..w("), 0, 1}}),
       "[l](<a(www&#46;.w(>)  \n&#32;c"},
      // Markers written right after the ")" count as text after it.
      {"web address in an address before markers",
       AttributedText("a[www..E ", {{Attribution::italics(), 0, 8}, {Attribution::underline(), 1, 9}, {Attribution::link("http://www..E"), 2, 8}}),
       "*a\u00AC&#91;[www&#46;.E](<http://www..E>)\u00AC*\u00AC&#32;\u00AC"},
      {"web address in an address before an empty line", AttributedText("l\n\nc", {{Attribution::link("a(www..w("), 0, 1}}),
       "[l](<a(www..w(>)\n\nc"},
      // "[" opening a paragraph, a "]" in code and then ":" would be a link
      // reference definition: an empty link before it reads as nothing.
      {"link text in a definition's shape", AttributedText("]:", {{Attribution::link("u"), 0, 2}, {Attribution::code(), 0, 2}}),
       "[](<>)[`]:`](u)"},
      {"definition's shape after an empty line", AttributedText("x\n\n]:", {{Attribution::link("u"), 3, 5}, {Attribution::code(), 3, 5}}),
       "x\n\n[](<>)[`]:`](u)"},
      {"escaped backslash in a definition's shape",
       AttributedText("\\\\]:", {{Attribution::link("u"), 0, 4}, {Attribution::code(), 0, 4}}), "[](<>)[`\\\\]:`](u)"},
      // Trimmed of its no-break space, the middle line looks like a table row
      // or a rule; the spacer-like line below it would be split off.
      {"no-break space before a table row's shape", AttributedText("a\n" + nbsp + "|\n" + nbsp + nbsp),
       "a  \n&#160;|  \n" + nbsp + nbsp},
      {"no-break space before a rule's shape", AttributedText("a\n" + nbsp + "---\n" + nbsp + nbsp),
       "a  \n&#160;---  \n" + nbsp + nbsp},
      {"bracket escaped in code", AttributedText("\\]:", {{Attribution::link("u"), 0, 3}, {Attribution::code(), 0, 2}}),
       "[`\\]`:](u)"},
      // Italics opened inside an underline or a link close with it and open
      // again after it: from there on they nest with the strike opening
      // there, which is the longer one. Cut where the italics ended, the
      // strike's parts read back as one span, nested the other way.
      {"emphasis opened again after an underline, beside a longer strike",
       AttributedText("ab\ncd", {{Attribution::underline(), 0, 2}, {Attribution::italics(), 1, 4}, {Attribution::strikethrough(), 3, 5}}),
       "\u00ACa*b*\u00AC  \n~*c*d~"},
      {"emphasis opened again after a link, beside a longer strike",
       AttributedText("abcd", {{Attribution::link("u"), 0, 2}, {Attribution::italics(), 1, 3}, {Attribution::strikethrough(), 2, 4}}),
       "[a*b*](u)~*c*d~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto written = SheetContentMarkdownDocument::serializeDocument(Document({ParagraphNode::make("p", c.text)}));
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(roundTrip(written), written);
  }
  // A list item keeps its empty line as the item's second paragraph.
  const auto item = AttributedText("a\n\nb", {{Attribution::italics(), 0, 4}});
  const auto written =
      SheetContentMarkdownDocument::serializeDocument(Document({ListItemNode::make("l", ListItemType::unordered, item)}));
  EXPECT_EQ(written, "  * *a*\n\n    *b*");
  EXPECT_EQ(std::dynamic_pointer_cast<const TextNode>(SheetContentMarkdownDocument::deserializeDocument(written)->nodeAt(0))->text(),
            AttributedText("a\n\nb", {{Attribution::italics(), 0, 1}, {Attribution::italics(), 3, 4}}));
}

TEST(SheetContentMarkdownDocument, WritesEveryNodeKindAsTheStoredFormatSays) {
  Document document({
      ParagraphNode::make("1", AttributedText("Title"), {{"blockType", std::string("header2")}, {"textAlign", std::string("right")}}),
      ParagraphNode::make("2", AttributedText("Body"), {{"textAlign", std::string("justify")}}),
      ParagraphNode::make("3", AttributedText("line\nbreak")),
      ListItemNode::make("4", ListItemType::unordered, AttributedText("u")),
      ListItemNode::make("5", ListItemType::unordered, AttributedText("v"), 1),
      ListItemNode::make("6", ListItemType::ordered, AttributedText("o")),
      TaskNode::make("7", AttributedText("t"), true),
      ImageNode::make("8", "img/p.png", "alt", {std::nullopt, 90}),
      HorizontalRuleNode::make("9"),
      ParagraphNode::make("10", AttributedText("Body\nmore"), {{"blockType", std::string("quote")}, {"quoteAuthor", std::string(" Me ")}}),
      SheetContentTableNode::make("11", {}),
      ParagraphNode::make("12", AttributedText("end")),
  });
  EXPECT_EQ(SheetContentMarkdownDocument::serializeDocument(document),
            "---:\n## Title\n\n"
            "-::-\nBody\n\n"
            "line  \nbreak\n\n"
            "  * u\n    * v\n\n"
            "  1. o\n\n"
            "- [x] t\n\n"
            "![alt](img/p.png =x90)\n\n"
            "---\n"
            ">> Me\n>> Body\n>> more\n\n\n"
            "\n"  // the table without rows writes nothing
            "end");
}

// A line that is a display formula ("\[…\]") reads back as a block of its
// own wherever it stands: it is written as one, and a list item's text from
// that line on as a paragraph after the item.
TEST(SheetContentMarkdownDocument, WritesDisplayFormulaLinesAsBlocks) {
  struct Case {
    std::string name;
    std::vector<NodePtr> nodes;
    std::string written;
  };
  const auto bold = Attribution::bold();
  const std::vector<Case> cases = {
      {"after a line", {ParagraphNode::make("p", AttributedText("a\n\\[x\\]"))}, "a\n\n\\[x\\]"},
      {"before a line", {ParagraphNode::make("p", AttributedText("\\[x\\]\n\\"))}, "\\[x\\]\n\n\\"},
      // The white space before it is a piece of its own: a spacer.
      {"after white space", {ParagraphNode::make("p", AttributedText(" \n\\[x\\]"))}, nbsp + "\n\n\\[x\\]"},
      {"between lines, under a span", {ParagraphNode::make("p", AttributedText("a\n\\[x\\]\nb", {{bold, 0, 9}}))},
       "**a**\n\n**\\[x\\]**\n\n**b**"},
      {"not alone on its line", {ParagraphNode::make("p", AttributedText("a\n\\[x\\] b\n \\[y\\]"))},
       "a  \n\\[x\\] b  \n&#32;\\[y\\]"},
      // The reader drops an alignment marker before such a line.
      {"opening an aligned paragraph",
       {ParagraphNode::make("p", AttributedText("\\[x\\]\nb"), {{"textAlign", std::string("center")}})}, "\\[x\\]\n\nb"},
      {"in a quote", {ParagraphNode::make("q", AttributedText("a\n\\[x\\]"), {{"blockType", std::string("blockquote")}})},
       "> a  \n> \\[x\\]"},
      {"in a list item",
       {ListItemNode::make("1", ListItemType::unordered, AttributedText("a\n\n\\[x\\]\nb")),
        ListItemNode::make("2", ListItemType::unordered, AttributedText("c"), 1)},
       "  * a\n\n\\[x\\]\n\nb\n\n  * c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto written = SheetContentMarkdownDocument::serializeDocument(Document(c.nodes));
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(roundTrip(written), written);
  }
}

TEST(SheetContentMarkdownDocument, SpacerHelpers) {
  EXPECT_TRUE(SheetContentMarkdownDocument::isSpacerParagraphText(nbsp));
  EXPECT_TRUE(SheetContentMarkdownDocument::isSpacerParagraphText(" " + nbsp + " "));
  EXPECT_FALSE(SheetContentMarkdownDocument::isSpacerParagraphText(""));
  EXPECT_FALSE(SheetContentMarkdownDocument::isSpacerParagraphText("a" + nbsp));
  EXPECT_EQ(SheetContentMarkdownDocument::normalizeBlockNodesBeforeSpacerParagraphs("---\n" + nbsp + "\n| a |\n" + nbsp),
            "---\n\n" + nbsp + "\n| a |\n\n" + nbsp);
  EXPECT_EQ(SheetContentMarkdownDocument::normalizeBlockNodesBeforeSpacerParagraphs("text\n" + nbsp), "text\n" + nbsp);
  EXPECT_EQ(SheetContentMarkdownDocument::normalizeBlockNodesBeforeSpacerParagraphs(""), "");
  // Code is left as it is: it gained a line at each save.
  const auto code = "~~~\n---\n" + nbsp + "\n```\n~~~\n---\n" + nbsp;
  EXPECT_EQ(SheetContentMarkdownDocument::normalizeBlockNodesBeforeSpacerParagraphs(code),
            "~~~\n---\n" + nbsp + "\n```\n~~~\n---\n\n" + nbsp);
  // Legacy text: the blank lines after the first of a run become spacers.
  EXPECT_EQ(SheetContentMarkdownDocument::markdownForReadView("a\n\n\n\nb"), "a\n\n" + nbsp + "\n" + nbsp + "\nb");
}

TEST(SheetContentTableNode, DefaultCopiesAndContent) {
  const auto table = SheetContentTableNode::createDefault();
  EXPECT_EQ(table->rows(), (SheetContentTableNode::Rows{{"", ""}, {"", ""}}));
  EXPECT_EQ(table->blockType(), "table");
  const auto copy = table->copyWithRows({{"a|b", "c"}});
  EXPECT_EQ(copy->id(), table->id());
  EXPECT_NE(*copy, *table);
  EXPECT_EQ(*copy, *SheetContentTableNode::make(table->id(), {{"a|b", "c"}}));
  EXPECT_NE(*copy, *ParagraphNode::make(table->id(), AttributedText{}, copy->metadata()));

  EXPECT_EQ(copy->copyContent(UpstreamDownstreamNodeSelection::all()).value(), "| a\\|b | c |\n|---|---|");
  EXPECT_EQ(copy->copyContent(UpstreamDownstreamNodeSelection::collapsed(UpstreamDownstreamNodePosition::downstream())).value(),
            std::nullopt);
  const auto error = copy->copyContent(TextNodeSelection{0, 1});
  ASSERT_FALSE(error.has_value());
  EXPECT_THAT(error.error(), ::testing::HasSubstr("upstream/downstream node selection"));
}

TEST(SheetContentTableElementConverter, TablesWithoutRowsGiveNoNode) {
  using quorvel::SheetMarkdownElement;
  auto empty = SheetMarkdownElement::element("table", {SheetMarkdownElement::element("thead", {SheetMarkdownElement::element("tr")})});
  EXPECT_EQ(quorvel::SheetContentTableElementConverter::convert(empty), nullptr);
  EXPECT_EQ(quorvel::SheetContentTableElementConverter::convert(SheetMarkdownElement::element("p")), nullptr);
}

}  // namespace
