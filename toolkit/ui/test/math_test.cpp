/*
 * Drives the math widget with a scripted typesetter and checks what reaches the display list: the
 * formula as an image, its source or fallback as text, or nothing. Where a typesetter is wanted,
 * it goes on the tester's pipeline before the first pump, so the first frame already asks it. It
 * records each request, then answers at once, refuses, or leaves a completer for the test to
 * settle. The helpers flatten the display list into view coordinates, where image boxes and text
 * baselines can be compared directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/math_typesetter.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/math.hpp"
#include "toolkit/ui/widgets/text.hpp"

using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

// Answers at once, later (the test completes or drops the answer), or refuses.
class ScriptedTypesetter final : public tk::MathTypesetter {
 public:
  enum class Mode { now, later, refuse };
  Mode mode = Mode::now;
  tk::Size size{30, 20};
  // Distance from the top of the image down to its baseline, so with the default size 14 of the 20
  // units lie above the baseline and 6 below.
  double baseline = 14;
  std::vector<tk::MathRequest> requests;
  // Filled in `later` mode alone, one entry per request and in the same order, so `pending[0]`
  // belongs to `requests[0]`.
  std::vector<tk::Completer<tk::TypesetMath>> pending;

  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest& request) override {
    // Recorded before the mode is looked at, so refused and unanswered requests count too.
    requests.push_back(request);
    switch (mode) {
      case Mode::now: return tk::Future<tk::TypesetMath>::value(answer(request));
      case Mode::refuse: return tk::Future<tk::TypesetMath>::error(tk::MathTypesetError("Undefined control sequence"));
      case Mode::later: break;
    }
    // The future stays open until the test settles this completer through `complete` or
    // `completeError`.
    pending.emplace_back();
    return pending.back().future();
  }
  tk::TypesetMath answer(const tk::MathRequest& request) const {
    auto image = std::make_shared<tk::ImageData>();
    // The prefix keeps an image's source from ever equalling the plain formula text.
    image->source = "formula:" + request.source;
    image->svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    image->naturalSize = size;
    return {image, size, baseline};
  }
};

struct Drawn {
  std::vector<std::pair<std::string, tk::Rect>> images;  // source, box in the view
  std::vector<std::pair<std::string, tk::Offset>> texts;  // run, baseline origin in the view
};

// Nested pictures hold items relative to their own offset, so the offsets add up on the way down:
// an image at {2, 3} in a picture at {10, 5} is reported at {12, 8}. Size is left alone, as only
// translation is handled here.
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

tk::MathStatus statusOf(const WidgetTester& tester) {
  // Needs a mounted `RawMath` whose element has a render object, since the pointer is dereferenced
  // directly.
  return tk::RawMath::statusOf(*tester.element(find::byType<tk::RawMath>()).asRenderObject());
}

struct OutcomeCase {
  const char* name;
  std::string source;
  bool installed;
  ScriptedTypesetter::Mode mode;
  tk::MathStatus status;
  bool drawsFormula;
  bool drawsSource;
};

TEST(MathPrimitive, ShowsTheFormulaOrItsSourceAsText) {
  using Mode = ScriptedTypesetter::Mode;
  using S = tk::MathStatus;
  const std::vector<OutcomeCase> cases{
      {"typeset", "x^2", true, Mode::now, S::typeset, true, false},
      {"refused", "\\frac{", true, Mode::refuse, S::failed, false, true},
      {"no typesetter installed", "x^2", false, Mode::now, S::failed, false, true},
      {"blank source", " \n ", true, Mode::now, S::empty, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the tester, so it is destroyed after it; the pipeline is handed a plain
    // pointer to it.
    ScriptedTypesetter typesetter;
    typesetter.mode = c.mode;
    WidgetTester tester;
    if (c.installed) tester.binding().pipeline().setMathTypesetter(&typesetter);
    tester.pumpWidget(tk::Center(tk::Math(c.source, {.style = {.fontSize = 20}})));
    EXPECT_EQ(statusOf(tester), c.status);
    const auto d = drawn(tester);
    EXPECT_EQ(d.images.size(), c.drawsFormula ? 1u : 0u);
    // Compares whole runs, so the source must arrive unbroken in a single text run to count as
    // shown.
    const bool sourceShown = std::any_of(d.texts.begin(), d.texts.end(), [&](const auto& t) { return t.first == c.source; });
    EXPECT_EQ(sourceShown, c.drawsSource);
    // Blank input is settled without asking the typesetter at all, and takes no room in the
    // layout.
    if (c.status == S::empty) {
      EXPECT_TRUE(typesetter.requests.empty());
      EXPECT_EQ(tester.sizeOf(find::byType<tk::RawMath>()), (tk::Size{0, 0}));
    }
  }
}

TEST(MathPrimitive, ARefusedFormulaShowsItsFallbackInsteadOfTheSource) {
  ScriptedTypesetter typesetter;
  typesetter.mode = ScriptedTypesetter::Mode::refuse;
  WidgetTester tester;
  tester.binding().pipeline().setMathTypesetter(&typesetter);
  tester.pumpWidget(tk::Center(tk::Math("\\$x", {.style = {.fontSize = 20}, .fallback = std::string("$$x")})));
  EXPECT_EQ(statusOf(tester), tk::MathStatus::failed);
  const auto d = drawn(tester);
  const auto shown = [&](const std::string& text) {
    return std::any_of(d.texts.begin(), d.texts.end(), [&](const auto& t) { return t.first == text; });
  };
  EXPECT_TRUE(shown("$$x"));
  EXPECT_FALSE(shown("\\$x"));
  // The fallback changes what is drawn on failure, not what is asked: the request still carries
  // the original source.
  EXPECT_EQ(typesetter.requests.at(0).source, "\\$x");
}

TEST(MathPrimitive, ALaterAnswerLaysTheFormulaOutAndALaterFailureShowsTheSource) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "failed");
    ScriptedTypesetter typesetter;
    typesetter.mode = ScriptedTypesetter::Mode::later;
    WidgetTester tester;
    tester.binding().pipeline().setMathTypesetter(&typesetter);
    tester.pumpWidget(tk::Center(tk::Math("a+b", {.display = true})));
    EXPECT_EQ(statusOf(tester), tk::MathStatus::pending);
    // While the answer is outstanding the formula takes no space and the source is not yet treated
    // as failed.
    EXPECT_EQ(tester.sizeOf(find::byType<tk::RawMath>()), (tk::Size{0, 0}));

    // Stops the test here if no request was made, because `pending[0]` and `requests[0]` are read
    // next.
    ASSERT_EQ(typesetter.pending.size(), 1u);
    if (answered) {
      typesetter.pending[0].complete(typesetter.answer(typesetter.requests[0]));
    } else {
      typesetter.pending[0].completeError(tk::MathTypesetError("no answer in time"));
    }
    // Settling the completer changes nothing on screen by itself; this frame picks up the outcome
    // and lays the formula out again.
    tester.pump();
    EXPECT_EQ(statusOf(tester), answered ? tk::MathStatus::typeset : tk::MathStatus::failed);
    if (answered) EXPECT_EQ(tester.sizeOf(find::byType<tk::RawMath>()), typesetter.size);
    EXPECT_EQ(drawn(tester).images.size(), answered ? 1u : 0u);
    EXPECT_EQ(typesetter.requests.size(), 1u);  // the answer is not asked for again
  }
}

TEST(MathPrimitive, TheRequestCarriesSizeColourAndKind) {
  ScriptedTypesetter typesetter;
  WidgetTester tester;
  tester.binding().pipeline().setMathTypesetter(&typesetter);
  // Set before the tree is pumped, so the one request expected below already includes the factor.
  tester.setTextScaleFactor(1.5);
  tester.pumpWidget(tk::DefaultTextStyle(
      {.fontSize = 20, .color = tk::Color(0xFF112233)},
      tk::Center(tk::Math("\\sum_i i", {.display = true, .scale = 1.2}))));
  ASSERT_EQ(typesetter.requests.size(), 1u);
  const auto& r = typesetter.requests[0];
  EXPECT_EQ(r.source, "\\sum_i i");
  EXPECT_TRUE(r.display);
  // The three factors are multiplied before the request is made: 20 * 1.2 * 1.5 = 36.
  EXPECT_DOUBLE_EQ(r.fontSize, 20 * 1.2 * 1.5);
  EXPECT_EQ(r.color, tk::Color(0xFF112233));
  // The node reports size, scale and text scale separately rather than as the product 36. The
  // colour is the decimal form of 0xFF112233.
  EXPECT_EQ(tester.renderNode(find::byType<tk::RawMath>()).props.dump(),
            R"({"source":"\\sum_i i","display":true,"style":{"size":20,"color":4279312947},"scale":1.2,"textScale":1.5})");
}

// A formula and a word side by side in a centred row share one baseline,
// whether the formula reaches above and below the text's line or stays inside it.
TEST(MathPrimitive, InlineFormulasSitOnTheTextBaseline) {
  struct Case {
    const char* name;
    tk::Size size;
    double baseline;
  };
  // Sizes and baselines split as 40 above and 20 below, 5 above and 35 below, and 6 above and 2
  // below, so each case pushes the row's baseline differently.
  for (const auto& c : {Case{"taller than the line", {30, 60}, 40}, Case{"deeper than the line", {30, 40}, 5},
                        Case{"inside the line", {10, 8}, 6}}) {
    SCOPED_TRACE(c.name);
    ScriptedTypesetter typesetter;
    typesetter.size = c.size;
    typesetter.baseline = c.baseline;
    WidgetTester tester;
    tester.binding().pipeline().setMathTypesetter(&typesetter);
    const tk::TextStyle style{.fontSize = 20};
    tester.pumpWidget(tk::Center(tk::Row({.mainAxisSize = tk::MainAxisSize::min},
                                         {tk::Text("ab", style), tk::Math("f", {.style = style})})));
    const auto d = drawn(tester);
    ASSERT_EQ(d.images.size(), 1u);
    ASSERT_EQ(d.texts.size(), 1u);
    // The image box gives only its top edge, so the baseline is found by adding the typesetter's
    // distance to it; the text origin already lies on its baseline.
    const double formulaBaseline = d.images[0].second.top + c.baseline;
    EXPECT_NEAR(formulaBaseline, d.texts[0].second.dy, 1e-6);
    // Alignment must move the formula, not stretch it to the row's height.
    EXPECT_EQ(d.images[0].second.height, c.size.height);
  }
}

}  // namespace
