/*
 * Follows paint effects from widget to display list and, where it matters, on to rasterised
 * pixels: gradients, masks, text gradients, shadows and backgrounds, along with two scopes that
 * affect painting or recording. Most tests pump a tree, pull typed items out of the nested display
 * list, and compare them with exact geometry. The text tests run twice, with the default measurer
 * and with Pango, and go on to count pixels in the Pango pass. Their trees sit at the top left
 * with a pixel ratio of 1, so layout positions can be used as pixel positions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/base/json.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/display_list_json.hpp"
#include "toolkit/paint/font_text_painter.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/rendering/gradient_shader.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets.hpp"

using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

// Where along a linear shader a point lies (0 at `from`, 1 at `to`).
double gradientParameter(const tk::Shader& s, tk::Offset p) {
  // Projects the point on the gradient's axis: from {0, 0} to {100, 0}, the point {25, 40} gives
  // 2500 / 10000 = 0.25. Values outside 0 to 1 are kept, and the two ends must differ, or this
  // divides by zero.
  const tk::Offset d = s.to - s.from;
  const tk::Offset v = p - s.from;
  return (v.dx * d.dx + v.dy * d.dy) / (d.dx * d.dx + d.dy * d.dy);
}

TEST(GradientShader, ATransformTurnsTheGradientAboutTheBoxCentre) {
  const tk::Rect box{10, 20, 100, 60};
  // {60, 50} for this box. The box is deliberately away from the origin, so turning about {0, 0}
  // instead would give different results.
  const tk::Offset c = box.center();
  struct Case {
    const char* name;
    tk::Matrix transform;
  };
  const Case cases[] = {
      {"quarter turn", tk::Matrix::rotation(std::numbers::pi / 2)},
      {"eighth turn", tk::Matrix::rotation(std::numbers::pi / 4)},
      {"stretch", tk::Matrix::scaling(2, 0.5)},
      {"skew", tk::Matrix{1, 0, 0.7, 1, 0, 0}},
      {"shift", tk::Matrix::translation(15, -5)},
  };
  // The axis runs obliquely, from a corner to the middle of a side, so mistakes that cancel out on
  // a horizontal axis still show.
  const tk::LinearGradient plain{.begin = tk::Alignment::topLeft(),
                                 .end = tk::Alignment::centerRight(),
                                 .colors = {tk::colors::black, tk::colors::white}};
  const tk::Shader before = tk::linearGradientShader(plain, box);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto turned = plain;
    turned.transform = k.transform;
    const tk::Shader after = tk::linearGradientShader(turned, box);
    // A point carried by the transform (about the centre) keeps its colour.
    const tk::Matrix about = tk::Matrix::translation(c) * k.transform * tk::Matrix::translation(-c);
    // Two opposite corners, an inner point, the centre and a point outside the box; the last
    // covers positions beyond the gradient's ends.
    for (tk::Offset p : {tk::Offset{10, 20}, tk::Offset{110, 80}, tk::Offset{40, 70}, c, tk::Offset{-30, 5}}) {
      EXPECT_NEAR(gradientParameter(after, about.apply(p)), gradientParameter(before, p), 1e-9);
    }
  }
  // A quarter turn of a left-to-right gradient runs top to bottom through the centre.
  auto down = tk::LinearGradient{.colors = {tk::colors::black, tk::colors::white}};
  // Unturned, the axis runs from {10, 50} to {110, 50}. Turned about {60, 50}, the end offsets
  // (-50, 0) and (50, 0) become (0, -50) and (0, 50). The axis keeps its length of 100, so both
  // ends fall outside the box, which spans 20 to 80 vertically.
  down.transform = tk::Matrix::rotation(std::numbers::pi / 2);
  const tk::Shader s = tk::linearGradientShader(down, box);
  EXPECT_NEAR(s.from.dx, 60, 1e-9);
  EXPECT_NEAR(s.from.dy, 0, 1e-9);
  EXPECT_NEAR(s.to.dx, 60, 1e-9);
  EXPECT_NEAR(s.to.dy, 100, 1e-9);
  // A singular transform leaves the gradient as it was rather than painting nonsense.
  down.transform = tk::Matrix::scaling(0, 1);
  EXPECT_EQ(tk::linearGradientShader(down, box).from, (tk::Offset{10, 50}));
}

template <class T>
std::vector<T> itemsOf(const tk::DisplayList& list) {
  // Copies every item of one type, going down into pictures where they occur, so the result keeps
  // paint order. Picture offsets are not applied.
  std::vector<T> out;
  // A lambda cannot name itself, so it is passed to itself as `self` in order to recurse.
  auto walk = [&](auto& self, const std::vector<tk::DisplayItem>& items) -> void {
    for (const auto& item : items) {
      if (const auto* found = std::get_if<T>(&item)) out.push_back(*found);
      if (const auto* pic = std::get_if<tk::DrawPicture>(&item)) self(self, pic->picture->items);
    }
  };
  walk(walk, list.items);
  return out;
}

TEST(GradientMask, TheChildFadesAsTheGradientsAlphaDoes) {
  // With a pixel ratio of 1 and rasterising at 1.0, one layout unit is one pixel, so the positions
  // checked below can be read off the layout.
  WidgetTester tester({.surfaceSize = {100, 100}, .devicePixelRatio = 1});
  const auto fadeDown = tk::LinearGradient{.begin = tk::Alignment::topCenter(),
                                           .end = tk::Alignment::bottomCenter(),
                                           .colors = {tk::colors::black, tk::colors::black, tk::colors::transparent},
                                           .stops = {0, 0.5, 1},
                                           .tileMode = tk::TileMode::mirror};
  tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()},
                              tk::GradientMask({fadeDown}, tk::Box({.width = 100, .height = 80,
                                                                    .color = tk::Color(0xFFFF0000)}))));
  const auto node = tester.renderNode(find::byType<tk::GradientMask>());
  EXPECT_EQ(node.kind, "gradientMask");
  EXPECT_EQ(node.props["gradient"]["stops"], nlohmann::ordered_json::array({0, 0.5, 1}));
  EXPECT_EQ(node.props["gradient"]["tileMode"], "mirror");

  const auto masks = itemsOf<tk::PushMask>(tester.displayList());
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0].rect, (tk::Rect{0, 0, 100, 80}));
  // The shader's end is the bottom centre of the child, {100 / 2, 80}, not of the 100 x 100
  // surface.
  EXPECT_EQ(masks[0].shader.to, (tk::Offset{50, 80}));
  EXPECT_EQ(masks[0].shader.tileMode, tk::TileMode::mirror);

  const auto image = tk::rasterize(tester.displayList(), 1.0);
  // The mask is opaque down to y = 40 and falls to nothing at y = 80. So y = 20 is full, y = 60 is
  // halfway down the fade at about 128, and y = 79 is nearly gone.
  EXPECT_EQ(image.pixel(50, 20).alpha(), 255);
  EXPECT_NEAR(image.pixel(50, 60).alpha(), 128, 6);
  EXPECT_LE(image.pixel(50, 79).alpha(), 6);
  // Below the child there is nothing to mask. The mirrored gradient would turn opaque again past y
  // = 80, but it must not add paint there.
  EXPECT_EQ(image.pixel(50, 90).alpha(), 0);

  // A new gradient repaints without laying out; the same one does nothing.
  auto fadeUp = fadeDown;
  // Swapping the ends puts the start at the bottom centre, {50, 80}, which tells the new mask from
  // the first one.
  std::swap(fadeUp.begin, fadeUp.end);
  tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()},
                              tk::GradientMask({fadeUp}, tk::Box({.width = 100, .height = 80,
                                                                  .color = tk::Color(0xFFFF0000)}))));
  EXPECT_EQ(itemsOf<tk::PushMask>(tester.displayList()).at(0).shader.from, (tk::Offset{50, 80}));
}

// Set by CTest; a run by hand needs it in the environment.
std::shared_ptr<tk::FontCollection> manrope() {
  const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
  // Throws instead of returning null, so a missing variable fails the calling test with a message
  // rather than crashing later on.
  if (manifest == nullptr) throw std::runtime_error("QUORVEL_FONT_MANIFEST is not set (run through ctest)");
  return tk::FontCollection::fromManifest(manifest);
}

tk::TextGradient lilacToGreen() {
  // The gradient is tied to this rectangle and not to the text's own box. Its axis joins the
  // middles of the left and right sides, {110, 25} and {310, 25}.
  return {.gradient = {.colors = {tk::Color(0xFFC1A6FF), tk::Color(0xFFFBCD75), tk::Color(0xFF96ECAA)}},
          .rect = {110, 0, 200, 50}};
}

TEST(GradientText, SpansPaintTheirGlyphsWithAGradientOverAFixedRectangle) {
  auto fonts = manrope();
  for (const bool pango : {false, true}) {
    SCOPED_TRACE(pango ? "pango" : "fixed advance");
    WidgetTester tester({.surfaceSize = {400, 60}, .devicePixelRatio = 1});
    // Without this call the tester keeps its default measurer, so the run checks hold for both
    // ways of measuring.
    if (pango) tester.binding().pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(fonts));
    const tk::TextStyle base{.fontFamily = "Manrope", .fontSize = 20, .color = tk::Color(0xFF161614)};
    // The gradient word keeps the plain colour: only the paint differs, yet its runs stay apart.
    tk::TextSpan span{.style = base,
                      .children = {{.text = "Hi"},
                                   {.text = "glow", .style = {.foregroundGradient = lilacToGreen()}},
                                   {.text = "end"}}};
    tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()}, tk::Text::rich(span)));

    const auto texts = itemsOf<tk::DrawText>(tester.displayList());
    // Text is gathered by concatenation, so the checks do not depend on how many runs a word is
    // split into.
    std::string plain, shaded;
    for (const auto& t : texts) {
      (t.run.foreground ? shaded : plain) += t.run.text;
      if (!t.run.foreground) continue;
      EXPECT_EQ(t.run.foreground->from, (tk::Offset{110, 25}));
      EXPECT_EQ(t.run.foreground->to, (tk::Offset{310, 25}));
      EXPECT_EQ(t.run.foreground->colors.size(), 3u);
    }
    EXPECT_EQ(shaded, "glow");
    EXPECT_THAT(plain, ::testing::AllOf(::testing::HasSubstr("Hi"), ::testing::HasSubstr("end")));
    EXPECT_EQ(tester.renderNode(find::byType<tk::RichText>()).props["spans"]["children"][1]["style"]
                  ["foregroundGradient"]["rect"],
              nlohmann::ordered_json::array({110, 0, 200, 50}));

    // Pixels are checked in the Pango pass alone, where the text is measured and painted with the
    // same font collection.
    if (!pango) continue;
    // "glow" lies wholly left of x = 110: its ink is the first colour alone, the rest keeps its own.
    const auto image = tk::rasterize(tester.displayList(), 1.0, tk::fontTextPainter(fonts));
    int lilac = 0, other = 0;
    // Takes the first run with a gradient as the word's box, 40 high to cover the line. If there
    // is none the empty rectangle passes the next check, but the lilac count then fails.
    const tk::Rect glow = [&] {
      for (const auto& t : texts) {
        if (t.run.foreground) return tk::Rect{t.run.origin.dx, 0, t.run.width, 40};
      }
      return tk::Rect{};
    }();
    // A precondition for the pixel check: from x = 110 on the gradient moves away from its first
    // colour, and correct pixels would be counted as `other`.
    ASSERT_LT(glow.right(), 110);
    for (int y = 0; y < 40; ++y) {
      // Starts one pixel in and cuts off the fraction on the right, which keeps ink from the
      // neighbouring words out of the count.
      for (int x = static_cast<int>(glow.left) + 1; x < static_cast<int>(glow.right()); ++x) {
        const tk::Color c = image.pixel(x, y);
        // Skips empty and softly antialiased pixels, whose colour is less exact than that of solid
        // ink.
        if (c.alpha() < 200) continue;
        const bool first =
            std::abs(c.red() - 0xC1) <= 8 && std::abs(c.green() - 0xA6) <= 8 && std::abs(c.blue() - 0xFF) <= 8;
        (first ? lilac : other)++;
      }
    }
    // Some ink is required, because a blank image would also have no pixels of another colour.
    EXPECT_GT(lilac, 20);
    EXPECT_EQ(other, 0);
  }
}

TEST(TextShadows, SpansCarryTheirShadowsToTheListAndThePixelsButNotToTheirDecorations) {
  auto fonts = manrope();
  const tk::Color red(0xFFFF0000), blue(0xFF0000FF);
  // The shadow falls 30 below the glyphs, far enough for a 20-unit font that its pixels can be
  // told apart from the text by row.
  const std::vector<tk::Shadow> drop{{.color = red, .offset = {0, 30}}};
  for (const bool pango : {false, true}) {
    SCOPED_TRACE(pango ? "pango" : "fixed advance");
    WidgetTester tester({.surfaceSize = {400, 80}, .devicePixelRatio = 1});
    if (pango) tester.binding().pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(fonts));
    const tk::TextStyle base{.fontFamily = "Manrope", .fontSize = 20, .color = tk::Color(0xFF161614)};
    // Only the shadows differ, yet the word's runs stay apart.
    tk::TextSpan span{
        .style = base,
        .children = {{.text = "Hi"},
                     {.text = "lift",
                      .style = {.decoration = tk::TextDecoration::underline, .decorationColor = blue, .shadows = drop}},
                     {.text = "end"}}};
    tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()}, tk::Text::rich(span)));

    const auto texts = itemsOf<tk::DrawText>(tester.displayList());
    std::string plain, shadowed;
    // Horizontal extent of the shadowed word, taken from its run and used later to decide where
    // red pixels may lie.
    tk::Rect lift;
    for (const auto& t : texts) {
      (t.run.shadows.empty() ? plain : shadowed) += t.run.text;
      if (t.run.shadows.empty()) continue;
      // The whole list must match, colour and offset included, not just be present.
      EXPECT_EQ(t.run.shadows, drop);
      lift = {t.run.origin.dx, 0, t.run.width, 80};
    }
    EXPECT_EQ(shadowed, "lift");
    EXPECT_THAT(plain, ::testing::AllOf(::testing::HasSubstr("Hi"), ::testing::HasSubstr("end")));

    // The page gets them as data on the text op.
    std::vector<nlohmann::json> jsonShadows;
    auto walk = [&](auto& self, const nlohmann::json& items) -> void {
      for (const auto& item : items) {
        // `contains` is tested first because `[]` on a const JSON object requires the key to
        // exist; `op` is read without such a check, so every item must have one.
        if (item["op"] == "text" && item.contains("shadows")) jsonShadows.push_back(item["shadows"]);
        if (item["op"] == "picture") self(self, item["items"]);
      }
    };
    walk(walk, tk::toJson(tester.displayList())["items"]);
    ASSERT_EQ(jsonShadows.size(), 1u);
    // The colour is written as a decimal ARGB number: 4294901760 is 0xFFFF0000.
    EXPECT_EQ(jsonShadows[0], nlohmann::json::parse(R"([{"color": 4294901760, "offset": [0.0, 30.0]}])"));

    if (!pango) continue;
    // One line item is the underline itself. A second would mean that it had been drawn again, for
    // instance as a shadow.
    const auto underline = itemsOf<tk::DrawLine>(tester.displayList());
    ASSERT_EQ(underline.size(), 1u);
    const auto image = tk::rasterize(tester.displayList(), 1.0, tk::fontTextPainter(fonts));
    // Accepts solid red only, which leaves out the blue underline, the near-black glyphs and faint
    // shadow edges.
    auto isRed = [](tk::Color c) { return c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    int under = 0, elsewhere = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 400; ++x) {
        if (!isRed(image.pixel(x, y))) continue;
        // One pixel of slack on each side allows for antialiasing. Rows above 30 do not count,
        // since the shadow is the text moved down by 30.
        const bool inLift = x >= lift.left - 1 && x <= lift.right() + 1 && y >= 30;
        (inLift ? under : elsewhere)++;
      }
    }
    EXPECT_GT(under, 40);
    EXPECT_EQ(elsewhere, 0);
    // The underline casts none: nothing red where its shadow would run.
    const int shadowRow = static_cast<int>(std::lround(underline[0].from.dy + 30));
    for (int x = static_cast<int>(lift.left); x < static_cast<int>(lift.right()); ++x) {
      EXPECT_FALSE(isRed(image.pixel(x, shadowRow))) << x;
    }
  }
}

TEST(TextBackgrounds, ASpanFillsItsLineBoxBehindTheGlyphsAndNothingElse) {
  auto fonts = manrope();
  // Used by no other item in the tree, so the colour alone identifies the highlight in the list
  // and in the pixels.
  const tk::Color yellow(0xFFFFE796);
  for (const bool pango : {false, true}) {
    SCOPED_TRACE(pango ? "pango" : "fixed advance");
    WidgetTester tester({.surfaceSize = {400, 80}, .devicePixelRatio = 1});
    if (pango) tester.binding().pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(fonts));
    const tk::TextStyle base{.fontFamily = "Manrope", .fontSize = 20, .color = tk::Color(0xFF161614)};
    tk::TextSpan span{.style = base,
                      .children = {{.text = "Hi "}, {.text = "two words", .style = {.backgroundColor = yellow}}, {.text = " end"}}};
    tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()}, tk::Text::rich(span)));

    // The fill comes before every glyph, so none is hidden under it.
    std::vector<tk::Rect> fills;
    // `textSeen` carries over from one picture to the next, so a fill painted after text in an
    // earlier picture is noticed too.
    bool textSeen = false, fillAfterText = false;
    std::optional<tk::TextRun> highlighted;
    auto walk = [&](auto& self, const std::vector<tk::DisplayItem>& items) -> void {
      for (const auto& item : items) {
        if (const auto* r = std::get_if<tk::DrawRect>(&item); r != nullptr && r->fill.color == yellow) {
          fills.push_back(r->rect);
          fillAfterText = fillAfterText || textSeen;
        }
        if (const auto* t = std::get_if<tk::DrawText>(&item)) {
          textSeen = true;
          // The highlighted span is recognised by its first word; the width check below then
          // requires that run to be as wide as the fill.
          if (t->run.text.find("two") != std::string::npos) highlighted = t->run;
        }
        if (const auto* pic = std::get_if<tk::DrawPicture>(&item)) self(self, pic->picture->items);
      }
    };
    walk(walk, tester.displayList().items);
    ASSERT_TRUE(highlighted.has_value());
    // The space inside "two words" must not split the background: one rectangle covers the whole
    // span.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_FALSE(fillAfterText);
    const tk::Rect& fill = fills[0];
    EXPECT_NEAR(fill.left, highlighted->origin.dx, 0.01);
    EXPECT_NEAR(fill.width, highlighted->width, 0.01);
    // A run's origin is on the baseline, so the fill starts at the baseline minus the ascent. For
    // example, a baseline at 20 with ascent 16 and descent 4 gives a fill from 4 to 24.
    EXPECT_NEAR(fill.top, highlighted->origin.dy - highlighted->ascent, 0.01);
    EXPECT_NEAR(fill.height, highlighted->ascent + highlighted->descent, 0.01);
    // The page reads it as a plain rectangle.
    EXPECT_NE(tk::toJson(tester.displayList()).dump().find(R"("op":"rect")"), std::string::npos);

    if (!pango) continue;
    const auto image = tk::rasterize(tester.displayList(), 1.0, tk::fontTextPainter(fonts));
    int inside = 0, outside = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 400; ++x) {
        // An exact match counts bare background only; pixels covered or tinted by glyphs are left
        // out of both counts.
        if (image.pixel(x, y) != yellow) continue;
        const bool within = x >= fill.left - 1 && x <= fill.right() + 1 && y >= fill.top - 1 && y <= fill.bottom() + 1;
        (within ? inside : outside)++;
      }
    }
    // The lower bound proves that the fill was really painted, without which `outside == 0` would
    // hold for an empty image.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
  }
}

TEST(ScaffoldBackground, TheBodyReadsThePagesBackground) {
  // One entry per build of the reader. An empty optional records a build that found no background,
  // which differs from no build at all.
  std::vector<std::optional<tk::Color>> seen;
  // A factory, so that each tree gets its own reader while all of them write to the same `seen`.
  auto reader = [&seen] {
    return tk::Builder([&seen](tk::BuildContext& context) -> tk::WidgetPtr {
      seen.push_back(tk::ScaffoldBackground::maybeOf(context));
      return tk::Box({});
    });
  };
  auto themed = tk::ThemeData::light();
  themed.scaffoldBackgroundColor = tk::Color(0xFFFBFAF8);
  WidgetTester tester;
  struct Case {
    const char* name;
    tk::WidgetPtr tree;
    std::optional<tk::Color> expected;
  };
  const Case cases[] = {
      {"no scaffold", reader(), std::nullopt},
      {"the theme's", tk::Theme(themed, tk::Scaffold({}, reader())), tk::Color(0xFFFBFAF8)},
      {"its own", tk::Theme(themed, tk::Scaffold({.backgroundColor = tk::Color(0xFF21201F)}, reader())),
       tk::Color(0xFF21201F)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    // Pumping a bare box first removes the previous case's tree, so each case mounts afresh. It
    // holds no reader and adds nothing to `seen`.
    tester.pumpWidget(tk::Box({}));
    tester.pumpWidget(c.tree);
    ASSERT_FALSE(seen.empty());
    // Looks at the last build, so extra earlier builds do no harm.
    EXPECT_EQ(seen.back(), c.expected);
  }
  // A new colour rebuilds the reader.
  seen.clear();
  // No bare box comes between this time: the tree has the same shape as the last case, so this
  // covers an update, not a fresh mount.
  tester.pumpWidget(tk::Theme(themed, tk::Scaffold({.backgroundColor = tk::Color(0xFF161614)}, reader())));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), tk::Color(0xFF161614));
}

TEST(ReplayMask, MarksItsSubtreeAndLetsEverythingElseThrough) {
  WidgetTester tester;
  int taps = 0;
  tester.pumpWidget(tk::Align(
      {.alignment = tk::Alignment::topLeft()},
      tk::Padding(tk::EdgeInsets::all(10),
                  tk::ReplayMask(tk::GestureDetector({.onTap = [&taps] { ++taps; }},
                                                     tk::Box({.width = 120, .height = 40}, tk::Text("secret")))))));
  // The mask has a node of its own in the render tree, with the gesture subtree as its single
  // child.
  const auto node = tester.renderNode(find::byType<tk::ReplayMask>());
  EXPECT_EQ(node.kind, "replayMask");
  ASSERT_EQ(node.children.size(), 1u);
  // The mask adds no size to its child, which is 120 x 40.
  EXPECT_EQ(tester.sizeOf(find::byType<tk::ReplayMask>()), (tk::Size{120, 40}));
  // The tap is aimed at the text inside, so it has to pass through the mask to reach the detector.
  EXPECT_TRUE(tester.tap(find::byText("secret")));
  EXPECT_EQ(taps, 1);
  tk::Element* root = tester.binding().rootElement();
  // `rectsInView` needs a render object, and the topmost elements may have none. This goes down
  // through first children until one does, and ends with null if the chain runs out.
  while (root != nullptr && root->asRenderObject() == nullptr) {
    tk::Element* first = nullptr;
    // `forEachChild` calls back for each child, so the null check keeps the first and ignores the
    // rest.
    root->forEachChild([&first](tk::Element& child) {
      if (first == nullptr) first = &child;
    });
    root = first;
  }
  ASSERT_NE(root, nullptr);
  // The rectangle includes the padding: the mask starts at {10, 10} in the view, not at its own
  // origin.
  EXPECT_THAT(tk::ReplayMask::rectsInView(*root->asRenderObject()), ::testing::ElementsAre(tk::Rect{10, 10, 120, 40}));
}

}  // namespace
