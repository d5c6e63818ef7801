/*
 * Renders markdown with formulas in both themes and checks the result at two levels. The render
 * tree gives the kinds, properties and nesting of nodes; the display list gives the positions at
 * which text and formulas are painted. A test typesetter stands in for the real one, records each
 * request and answers with a drawing of fixed size, so baselines can be computed exactly. It has
 * to be set on the tester's pipeline before the widget is pumped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/text_layout.hpp"
#include "toolkit/ui/math_typesetter.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::markdown_latex_text_test {
namespace {

using tk::testing::WidgetTester;
namespace find = tk::find;
using quorvel::testing::kLightAndDark;
using quorvel::testing::themedTestApp;
using quorvel::testing::themeModeName;

// Typesets every formula as a 30 x 20 drawing with its baseline at 14, at once
// or when the test says, or refuses it.
class TestTypesetter final : public tk::MathTypesetter {
 public:
  // With now the future is already complete when returned, with later it waits in pending until
  // the test completes it, and with refuse it has already failed.
  enum class Mode { now, later, refuse };
  Mode mode = Mode::now;
  std::vector<tk::MathRequest> requests;
  std::vector<tk::Completer<tk::TypesetMath>> pending;

  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest& request) override {
    // Recorded before the mode is looked at, so refused and delayed requests are counted too.
    requests.push_back(request);
    if (mode == Mode::refuse) return tk::Future<tk::TypesetMath>::error(tk::MathTypesetError("Missing close brace"));
    if (mode == Mode::later) {
      // The completer stays in the vector, so a test can finish or fail the request after the
      // first frame.
      pending.emplace_back();
      return pending.back().future();
    }
    auto image = std::make_shared<tk::ImageData>();
    // The source is the label by which collect() reports an image, as layout gives it no other
    // name.
    image->source = "formula:" + request.source;
    image->svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    image->naturalSize = {30, 20};
    // A baseline 14 px from the top of a 20 px drawing leaves 6 px below it; the baseline test
    // adds the same 14.
    return tk::Future<tk::TypesetMath>::value({image, {30, 20}, 14});
  }
};

struct Drawn {
  std::vector<std::pair<std::string, tk::Rect>> images;  // source, box in the view
  std::vector<std::pair<std::string, tk::Offset>> texts;  // run, baseline origin in the view
};

// Flattens nested pictures into view coordinates by adding up their offsets: an image at (5, 5) in
// a picture at (10, 20) is reported at (15, 25). Items of other kinds are skipped.
void collect(const std::vector<tk::DisplayItem>& items, tk::Offset at, Drawn& out) {
  for (const auto& item : items) {
    if (const auto* i = std::get_if<tk::DrawImage>(&item)) {
      out.images.emplace_back(i->image->source,
                              tk::Rect{i->dst.left + at.dx, i->dst.top + at.dy, i->dst.width, i->dst.height});
    } else if (const auto* t = std::get_if<tk::DrawText>(&item)) {
      out.texts.emplace_back(t->run.text, t->run.origin + at);
    } else if (const auto* p = std::get_if<tk::DrawPicture>(&item)) {
      collect(p->picture->items, at + p->offset, out);
    }
  }
}

Drawn drawn(const WidgetTester& tester) {
  Drawn out;
  collect(tester.displayList().items, {}, out);
  return out;
}

// Render nodes of a kind, depth first, with the kinds of their ancestors.
void nodesOfKind(const tk::RenderNode& node, const std::string& kind, std::vector<std::string> path,
                 std::vector<std::pair<const tk::RenderNode*, std::vector<std::string>>>& out) {
  // Stored before the node's own kind is added, so the path ends with the parent and is empty for
  // the root.
  if (node.kind == kind) out.emplace_back(&node, path);
  // The path is passed by value, so what one subtree adds never shows up in a sibling's path.
  path.push_back(node.kind);
  for (const auto& child : node.children) nodesOfKind(child, kind, path, out);
}

// The result points into root, so the tree must outlive it; that is why the tests keep
// renderTree() in a local variable instead of passing it in directly.
std::vector<std::pair<const tk::RenderNode*, std::vector<std::string>>> nodesOfKind(const tk::RenderNode& root,
                                                                                      const std::string& kind) {
  std::vector<std::pair<const tk::RenderNode*, std::vector<std::string>>> out;
  nodesOfKind(root, kind, {}, out);
  return out;
}

class MarkdownLatexTextTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  void pump(MarkdownLatexTextOptions options) {
    tester.pumpWidget(themedTestApp(GetParam(), MarkdownLatexText(std::move(options))));
  }
  const CustomTokenValues& tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }

  // Declared before the tester and therefore destroyed after it, because the tester's pipeline is
  // given a plain pointer to it.
  TestTypesetter typesetter;
  WidgetTester tester;
};

INSTANTIATE_TEST_SUITE_P(Themes, MarkdownLatexTextTest, kLightAndDark, themeModeName);

TEST_P(MarkdownLatexTextTest, AParagraphIsOneTextInTheTextStyleAndAlignment) {
  pump({.data = "Read *this* and\n**that**.",
        .alignment = MarkdownLatexAlignment::center,
        .textStyle = tk::TextStyle{.fontSize = 17.0, .color = tk::Color(0xFF123456)}});
  const auto tree = tester.renderTree();
  const auto texts = nodesOfKind(tree, "text");
  // A single node proves that the emphasis, the strong text and the soft line break are runs of
  // one paragraph; the line break turns into a space.
  ASSERT_EQ(texts.size(), 1u);
  const auto& props = texts[0].first->props;
  EXPECT_EQ(props["text"], "Read this and that.");
  EXPECT_EQ(props["textAlign"], "center");
  EXPECT_EQ(props["style"]["size"], 17);
  EXPECT_EQ(props["style"]["color"], 0xFF123456u);
}

TEST_P(MarkdownLatexTextTest, FormulasAreScaledMathNodesInHorizontalStripsOnTheTextBaseline) {
  // Only this test installs the fixture's typesetter; it must happen before the pump, as layout is
  // what asks for formulas.
  tester.binding().pipeline().setMathTypesetter(&typesetter);
  pump({.data = "Area $\\pi r^2$ of a disc\n\n$$\n\\int_0^1 x\\,dx\n$$",
        .mathStyle = tk::TextStyle{.color = tk::Color(0xFFEC4726)},
        .textStyle = tk::TextStyle{.fontSize = 15.0}});
  const auto tree = tester.renderTree();
  const auto maths = nodesOfKind(tree, "math");
  ASSERT_EQ(maths.size(), 2u);
  for (const auto& [node, ancestors] : maths) {
    EXPECT_EQ(node->props["scale"], 1.2);
    ASSERT_FALSE(ancestors.empty());
    // The last ancestor is the direct parent, so each formula has its own scrolling strip.
    EXPECT_EQ(ancestors.back(), "scrollView");
  }
  EXPECT_EQ(maths[0].first->props["source"], "\\pi r^2");
  // An inline formula leaves the property out altogether instead of setting it to false.
  EXPECT_FALSE(maths[0].first->props.contains("display"));
  EXPECT_EQ(maths[1].first->props["source"], "\\int_0^1 x\\,dx");
  EXPECT_EQ(maths[1].first->props["display"], true);

  // One request per formula, in document order; a repeated request would raise the count.
  ASSERT_EQ(typesetter.requests.size(), 2u);
  // The formula follows the 15 px text size times the 1.2 scale, 18 px, while its color comes from
  // mathStyle.
  EXPECT_DOUBLE_EQ(typesetter.requests[0].fontSize, 15 * 1.2);
  EXPECT_EQ(typesetter.requests[0].color, tk::Color(0xFFEC4726));

  // The inline formula's baseline is the words' baseline.
  const auto d = drawn(tester);
  ASSERT_EQ(d.images.size(), 2u);
  // The run ends at the formula, so its text is "Area " with the trailing space.
  const auto word = std::find_if(d.texts.begin(), d.texts.end(), [](const auto& t) { return t.first == "Area "; });
  ASSERT_NE(word, d.texts.end());
  EXPECT_NEAR(d.images[0].second.top + 14, word->second.dy, 1e-6);
  // The display formula has a line of its own, below the paragraph.
  EXPECT_GT(d.images[1].second.top, word->second.dy);
}

// Covers three ways to end up without a drawing: an immediate refusal, a failure after the first
// frame, and no typesetter at all. In each the source appears without its dollar signs, and the
// "<b>" in it stays literal.
TEST_P(MarkdownLatexTextTest, AFormulaThatIsNotTypesetShowsItsSourceAsText) {
  struct Case {
    const char* name;
    bool installed;
    TestTypesetter::Mode mode;
    std::function<void(TestTypesetter&)> then;
  };
  const std::vector<Case> cases{
      {"refused", true, TestTypesetter::Mode::refuse, nullptr},
      {"worker died or timed out",
       true,
       TestTypesetter::Mode::later,
       [](TestTypesetter& t) { t.pending.at(0).completeError(tk::MathTypesetError("the typesetter stopped")); }},
      {"no typesetter", false, TestTypesetter::Mode::now, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own typesetter and tester, hiding the fixture's, so no request or frame is
    // left over from the case before. The order of the two matters here as well.
    TestTypesetter typesetter;
    typesetter.mode = c.mode;
    WidgetTester tester;
    if (c.installed) tester.binding().pipeline().setMathTypesetter(&typesetter);
    tester.pumpWidget(themedTestApp(GetParam(), MarkdownLatexText({.data = "Then $\\frac{a}{<b>$ holds."})));
    // A late failure arrives when a frame has already been drawn, so another pump is needed before
    // the fallback text can be seen.
    if (c.then) {
      c.then(typesetter);
      tester.pump();
    }
    const auto d = drawn(tester);
    EXPECT_TRUE(d.images.empty());
    EXPECT_TRUE(std::any_of(d.texts.begin(), d.texts.end(), [](const auto& t) { return t.first == "\\frac{a}{<b>"; }));
  }
}

TEST_P(MarkdownLatexTextTest, RawHtmlShowsAsText) {
  pump({.data = "<script>alert(1)</script> and <b>bold</b>"});
  const auto tree = tester.renderTree();
  const auto texts = nodesOfKind(tree, "text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].first->props["text"], "<script>alert(1)</script> and <b>bold</b>");
}

TEST_P(MarkdownLatexTextTest, HeadingsListsQuotesAndCodeHaveTheirOwnLook) {
  pump({.data = "# Title\n\n- one\n- two\n\n3. three\n\n> quoted\n\n```\ncode $x$\n```",
        .textStyle = tk::TextStyle{.fontSize = 15.0}});
  const auto title = tester.renderNode(find::byText("Title"));
  // The heading size is fixed at 32 and does not follow the 15 px text style.
  EXPECT_EQ(title.props["style"]["size"], 32);
  EXPECT_EQ(title.props["style"]["weight"], 700);
  EXPECT_EQ(title.props["style"]["color"], tokens().layoutSurfaceInvert.value);

  // Markers in the paragraph style, level with their item's first line.
  for (const auto& [marker, item] : {std::pair{"\xE2\x80\xA2", "one"}, {"3.", "three"}}) {
    SCOPED_TRACE(marker);
    // The bullet occurs twice, once per item; front() takes the first, which belongs to "one".
    const auto* first = tester.findAll(find::byText(marker)).front()->renderObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rectInView().top, tester.rectOf(find::byText(item)).top);
    EXPECT_EQ(first->props()["style"]["size"], 15);
  }
  EXPECT_TRUE(tester.any(find::byText("code $x$")));  // formulas in code are text

  const auto tree = tester.renderTree();
  const auto boxes = nodesOfKind(tree, "box");
  auto colored = [&](std::uint32_t c) {
    // A box without a color counts as 0, which none of the checked tokens should equal.
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first->props.value("color", 0u) == c; });
  };
  EXPECT_TRUE(colored(tokens().layoutSurfaceMedium.value));  // the code block
  // Takes the first box that has a border as the quote; a bordered box earlier in the tree would
  // be picked instead.
  const auto quote = std::find_if(boxes.begin(), boxes.end(), [](const auto& b) { return b.first->props.contains("border"); });
  ASSERT_NE(quote, boxes.end());
  EXPECT_EQ(quote->first->props["border"]["left"]["color"], tokens().borderModerate.value);
}

TEST_P(MarkdownLatexTextTest, ShrinkWrapTakesTheContentsHeightOnly) {
  for (const bool shrinkWrap : {false, true}) {
    SCOPED_TRACE(shrinkWrap);
    WidgetTester tester;
    // The inner Align loosens the fixed 300 x 400 box, so the widget can choose its own height:
    // all 400 px without shrinkWrap, or just the height of its one line with it. The outer Align
    // likewise lets the SizedBox keep its size instead of filling the view.
    tester.pumpWidget(themedTestApp(
        GetParam(),
        tk::Align({.alignment = tk::Alignment::topLeft()},
                  tk::SizedBox({.width = 300, .height = 400},
                               tk::Align({.alignment = tk::Alignment::topLeft()},
                                         MarkdownLatexText({.data = "One line.", .shrinkWrap = shrinkWrap}))))));
    const double height = tester.sizeOf(find::byType<MarkdownLatexText>()).height;
    if (shrinkWrap) {
      EXPECT_LT(height, 100);
      EXPECT_GT(height, 0);
    } else {
      EXPECT_EQ(height, 400);
    }
  }
}

}  // namespace
}  // namespace quorvel::markdown_latex_text_test
