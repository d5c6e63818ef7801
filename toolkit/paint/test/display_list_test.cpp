/*
 * Checks paths, rounded rects, the balance test and the JSON form of display lists as plain
 * values, without drawing. Arcs are measured by ellipseError, which walks a path's verbs and
 * points in step and samples its cubics through cubicAt. The JSON test builds one list, converts
 * it once and then reads the result by item index, so the order of the list and the indices in the
 * checks must change together. The tests share helpers but no state, and can run in whatever
 * order.
 */
#include "toolkit/paint/display_list.hpp"

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/base/json.hpp"
#include "toolkit/paint/display_list_json.hpp"

namespace tk {
namespace {

constexpr double pi = std::numbers::pi;

// Weighs the four points with the Bernstein polynomials, whose sum is 1, so t = 0 yields p0 and t
// = 1 yields p1. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
Offset cubicAt(Offset p0, Offset c1, Offset c2, Offset p1, double t) {
  const double u = 1 - t;
  return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p1 * (t * t * t);
}

// Largest distance, in radii, of sampled curve points from the ellipse in `oval`.
double ellipseError(const Path& path, Rect oval) {
  // Dividing a point's offset from the centre by the radii turns the ellipse into a unit circle.
  // Both radii must be above zero, so the oval can't be empty.
  const Offset c = oval.center();
  const double rx = oval.width / 2, ry = oval.height / 2;
  double worst = 0;
  // Index of the next unread point. Verbs and points are separate arrays, so each verb has to
  // advance this by exactly the points it owns: three for a cubic, one for a move or line, none
  // for a close.
  std::size_t at = 0;
  Offset current;
  for (Path::Verb v : path.verbs) {
    if (v == Path::Verb::cubicTo) {
      // The step is an exact binary fraction, so t reaches 1 without rounding error and nine
      // points are sampled, both ends included.
      for (double t = 0; t <= 1; t += 0.125) {
        const Offset p = cubicAt(current, path.points[at], path.points[at + 1], path.points[at + 2], t);
        // For the oval {10, 20, 80, 40} the point (90, 40) gives hypot(40 / 40, 0 / 20) = 1, an
        // error of 0.
        const double r = std::hypot((p.dx - c.dx) / rx, (p.dy - c.dy) / ry);
        worst = std::max(worst, std::abs(r - 1));
      }
      // The next segment starts where this one ends, so the end point must be saved before the
      // index moves past it.
      current = path.points[at + 2];
      at += 3;
    } else if (v != Path::Verb::close) {
      // Moves and lines only set the start of the next cubic; a line joining an arc need not touch
      // the ellipse. A path without cubics therefore scores 0, which is why the callers count
      // verbs too.
      current = path.points[at++];
    }
  }
  return worst;
}

TEST(PathTest, ArcsFollowTheirEllipseInQuarterTurnCubics) {
  const Rect oval{10, 20, 80, 40};
  Path full;
  full.addOval(oval);
  EXPECT_EQ(full.verbs.size(), 6u);  // move, 4 cubics, close
  // A cubic over a quarter turn strays from the true curve by about 2.7e-4 radii. Longer pieces
  // stray much further and would break this bound.
  EXPECT_LT(ellipseError(full, oval), 3e-4);
  // The oval spans x 10..90 and y 20..60, and the quarter-turn joints lie right on those edges.
  const Rect b = full.bounds();
  EXPECT_NEAR(b.left, 10, 1e-9);
  EXPECT_NEAR(b.top, 20, 1e-9);
  EXPECT_NEAR(b.width, 80, 1e-9);
  EXPECT_NEAR(b.height, 40, 1e-9);

  // A third of a turn counter-clockwise, joined to the current point by a line.
  Path arc;
  // The centre is (50, 40) and the radii are 40 and 20. With y pointing down, pi / 2 is the bottom
  // point (50, 60), and the negative sweep ends at 90 - 120 = -30 degrees, about (84.64, 30). A
  // sweep of 120 degrees takes two cubics of at most a quarter turn each.
  arc.moveTo({0, 0}).arcTo(oval, pi / 2, -2 * pi / 3);
  // Stops here if the joining line is absent, since points[1] below is read as that line's end.
  ASSERT_EQ(arc.verbs[1], Path::Verb::lineTo);
  EXPECT_NEAR(arc.points[1].dx, 50, 1e-9);
  EXPECT_NEAR(arc.points[1].dy, 60, 1e-9);
  EXPECT_EQ(arc.verbs.size(), 4u);  // move, line, 2 cubics
  const Offset end = arc.points.back();
  EXPECT_NEAR(end.dx, 50 + 40 * std::cos(-pi / 6), 1e-9);
  EXPECT_NEAR(end.dy, 40 + 20 * std::sin(-pi / 6), 1e-9);
  EXPECT_LT(ellipseError(arc, oval), 3e-4);

  Path moved;
  // With the last argument true the arc starts a new subpath: a move takes the place of the
  // joining line.
  moved.moveTo({0, 0}).arcTo(oval, 0, pi, true);
  EXPECT_EQ(moved.verbs[1], Path::Verb::moveTo);
}

TEST(PathTest, RRectPathHasEllipticalCornersAndSquareOnes) {
  Path p;
  // Only the top-left corner gets a radius, 20 across and 10 down; the others keep zero radii.
  p.addRRect({{0, 0, 100, 50}, BorderRadius::only(Radius::elliptical(20, 10))});
  // One corner arc, three square corners.
  EXPECT_EQ(std::count(p.verbs.begin(), p.verbs.end(), Path::Verb::cubicTo), 1);
  // The outline begins on the top edge just after the rounded corner, 20 in from the left, and the
  // corner arc comes last, so it must lead back to this same point.
  EXPECT_EQ(p.points.front(), (Offset{20, 0}));
  EXPECT_NEAR(p.points.back().dx, 20, 1e-9);
  EXPECT_NEAR(p.points.back().dy, 0, 1e-9);
  const Rect b = p.bounds();
  EXPECT_NEAR(b.left, 0, 1e-9);
  EXPECT_NEAR(b.top, 0, 1e-9);
  EXPECT_NEAR(b.right(), 100, 1e-9);
  EXPECT_NEAR(b.bottom(), 50, 1e-9);
}

TEST(RRectTest, RadiiShrinkTogetherToFitAndGrowWithTheRect) {
  const RRect big{{0, 0, 100, 50}, BorderRadius::circular(40)};
  // Across, 40 + 40 = 80 fits into 100; down, 80 exceeds 50. The tighter side sets one factor for
  // all radii, 50 / 80 = 0.625, and 40 * 0.625 = 25.
  const RRect n = big.normalized();
  EXPECT_EQ(n.radii, BorderRadius::circular(25));  // 50 / (40 + 40) of each
  // A negative radius, or one that is zero in just one direction, leaves a square corner, so this
  // counts as a plain rect.
  const RRect negative{{0, 0, 10, 10}, BorderRadius::only(Radius::circular(-3), Radius::elliptical(4, 0))};
  EXPECT_TRUE(negative.normalized().isRect());

  const RRect mixed{{10, 10, 20, 20}, BorderRadius::only(Radius::circular(4))};
  // Each side moves out by 2, so the width grows by 4, and the rounded corner goes from 4 to 6 to
  // stay concentric.
  const RRect out = mixed.inflated(2);
  EXPECT_EQ(out.rect, (Rect{8, 8, 24, 24}));
  EXPECT_EQ(out.radii.topLeft, Radius::circular(6));
  EXPECT_EQ(out.radii.bottomRight, Radius{});  // square corners stay square
  // Shrinking by 6 would take the radius to 4 - 6 = -2; it stops at zero.
  const RRect in = mixed.inflated(-6);
  EXPECT_EQ(in.rect, (Rect{16, 16, 8, 8}));
  EXPECT_EQ(in.radii.topLeft, Radius{});
  // 20 - 2 * 15 is negative, so the rect collapses to an empty one at its centre (20, 20) instead
  // of turning inside out.
  EXPECT_EQ(mixed.inflated(-15).rect, (Rect{20, 20, 0, 0}));
}

TEST(DisplayListTest, BalancedCountsPushesAgainstPops) {
  struct Case {
    std::vector<DisplayItem> items;
    bool balanced;
  };
  // The first non-empty list has five pushes of different kinds and five pops. Equal counts are
  // not enough: a pop ahead of its push fails although the totals match, so the depth must not
  // drop below zero at any step and must end at zero.
  const Case cases[] = {
      {{}, true},
      {{DrawRect{}, PushClip{}, PushTransform{}, Pop{}, PushOpacity{}, PushBlur{}, PushBlend{}, Pop{}, Pop{}, Pop{},
        Pop{}},
       true},
      {{PushClip{}}, false},
      {{Pop{}, PushClip{}}, false},
      {{PushOpacity{}, Pop{}, Pop{}}, false},
      {{PushMask{}, DrawRect{}, Pop{}}, true},
      {{PushMask{}}, false},
  };
  for (const Case& c : cases) {
    DisplayList list;
    list.items = c.items;
    EXPECT_EQ(list.balanced(), c.balanced) << c.items.size() << " items";
  }
}

TEST(DisplayListJsonTest, EveryOpHasItsCompactForm) {
  // An image given as SVG markup, with a natural size but no pixels.
  auto svg = std::make_shared<ImageData>();
  svg->source = "assets/icon.svg";
  svg->naturalSize = {24, 24};
  svg->svg = "<svg/>";
  Path path;
  path.moveTo({1, 2}).lineTo({3, 4}).cubicTo({5, 6}, {7, 8}, {9, 10}).close();
  path.evenOdd = true;
  DisplayList list;
  list.size = {390, 844};
  list.devicePixelRatio = 3;
  list.background = Color(0xFFFAFAFA);
  list.damage = {{0, 0, 10, 10}};
  // The positions here are the indices used by the checks below. The pushes outnumber the pops, so
  // the conversion must not depend on a balanced list.
  list.items = {
      DrawRect{{1, 2, 3, 4}, solid(Color(0xFF112233))},
      DrawRRect{
          {{0, 0, 10, 10}, BorderRadius::only(Radius::elliptical(1, 2), {}, {}, Radius::circular(3))},
          Shader{.kind = Shader::Kind::linear, .from = {0, 0}, .to = {10, 0}, .colors = {0xFF000000, 0xFFFFFFFF}}},
      DrawPath{
          path,
          Shader{.kind = Shader::Kind::sweep, .center = {5, 5}, .colors = {0xFF000000, 0xFFFFFFFF}, .stops = {0, 1}},
          Stroke{.width = 2, .cap = StrokeCap::round, .dashes = {4, 2}}},
      DrawBorder{{{0, 0, 10, 10}, {}}, Color(0xFF0000FF), Stroke{.width = 1, .align = StrokeAlign::inside}},
      DrawLine{{0, 0}, {10, 10}, Color(0xFF00FF00), Stroke{.width = 3}},
      DrawShadow{{{0, 0, 10, 10}, {}}, Color(0x40000000), {0, 2}, 8, 1, true},
      DrawImage{svg, {0, 0, 24, 24}, {0, 0, 48, 48}, 0.5, Color(0xFFFF0000), BlendMode::multiply},
      DrawText{TextRun{.text = "Hi",
                       .fontFamily = "Manrope",
                       .fontWeight = 700,
                       .fontSize = 16,
                       .origin = {4, 20},
                       .width = 18,
                       .ascent = 15,
                       .descent = 4}},
      PushClip{{{0, 0, 5, 5}, BorderRadius::circular(2)}, std::nullopt, false},
      PushTransform{Matrix::translation(5, 6)},
      PushOpacity{0.25},
      PushBlur{4, true, {0, 0, 20, 20}},
      PushBlend{BlendMode::dstOut},
      Pop{},
      DrawPicture{std::make_shared<Picture>(Picture{{DrawRect{{0, 0, 1, 1}, solid(Color(0xFF000000))}, Pop{}}}),
                  {7, 8}},
      PushMask{{0, 0, 10, 20},
               Shader{.kind = Shader::Kind::linear,
                      .from = {0, 0},
                      .to = {0, 20},
                      .colors = {0xFF000000, 0x00000000},
                      .tileMode = TileMode::mirror}},
      DrawText{TextRun{.text = "Yo",
                       .fontFamily = "Manrope",
                       .origin = {0, 12},
                       .width = 10,
                       .foreground = Shader{.kind = Shader::Kind::linear,
                                            .from = {110, 25},
                                            .to = {310, 25},
                                            .colors = {0xFFC1A6FF, 0xFF96ECAA}},
                       .shadows = {{.color = Color(0x36000000), .offset = {0, 4}, .blurRadius = 12},
                                   {.color = Color(0xFF112233), .offset = {0, -3}}}}},
      Pop{},
  };

  const nlohmann::json j = toJson(list);
  EXPECT_EQ(j["size"], nlohmann::json::array({390.0, 844.0}));
  EXPECT_EQ(j["dpr"], 3.0);
  EXPECT_EQ(j["background"], 0xFFFAFAFAu);
  EXPECT_EQ(j["damage"][0], nlohmann::json::array({0.0, 0.0, 10.0, 10.0}));
  const nlohmann::json& items = j["items"];
  // Guards the indexed reads that follow.
  ASSERT_EQ(items.size(), list.items.size());
  std::vector<std::string> ops;
  for (const auto& item : items) ops.push_back(item["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"rect", "rrect", "path", "border", "line", "shadow", "image", "text", "clip",
                                           "transform", "opacity", "blur", "blend", "pop", "picture", "mask", "text",
                                           "pop"}));

  EXPECT_EQ(items[0]["fill"], 0xFF112233u);  // a solid fill is just its colour
  EXPECT_EQ(items[0]["rect"], nlohmann::json::array({1.0, 2.0, 3.0, 4.0}));
  // Radii clockwise from the top-left corner.
  EXPECT_EQ(items[1]["rrect"], nlohmann::json::array({0.0, 0.0, 10.0, 10.0, 1.0, 2.0, 0.0, 0.0, 3.0, 3.0, 0.0, 0.0}));
  EXPECT_EQ(items[1]["fill"]["type"], "linear");
  EXPECT_EQ(items[1]["fill"]["colors"], nlohmann::json::array({0xFF000000u, 0xFFFFFFFFu}));
  // Stops that were not given are left out and not filled in with even spacing.
  EXPECT_FALSE(items[1]["fill"].contains("stops"));
  // Verbs are written as numbers, here move, line, cubic and close in that order. Points are
  // flattened to x, y pairs: 1 + 1 + 3 points make 10 numbers.
  EXPECT_EQ(items[2]["path"]["verbs"], nlohmann::json::array({0, 1, 2, 3}));
  EXPECT_EQ(items[2]["path"]["points"].size(), 10u);
  EXPECT_EQ(items[2]["path"]["evenOdd"], true);
  EXPECT_EQ(items[2]["fill"]["type"], "sweep");
  // Compared as a whole object, so an extra key fails as well: the alignment was left at its
  // default and must not appear.
  EXPECT_EQ(items[2]["stroke"], (nlohmann::json{{"width", 2.0}, {"cap", "round"}, {"dashes", {4.0, 2.0}}}));
  EXPECT_EQ(items[3]["stroke"]["align"], "inside");
  EXPECT_EQ(items[3]["rrect"].size(), 4u);  // square: the rect alone
  EXPECT_EQ(items[4]["stroke"], (nlohmann::json{{"width", 3.0}}));
  EXPECT_EQ(items[5]["blur"], 8.0);
  EXPECT_EQ(items[5]["spread"], 1.0);
  EXPECT_EQ(items[5]["inset"], true);
  EXPECT_EQ(items[6]["source"], "assets/icon.svg");
  EXPECT_EQ(items[6]["size"], nlohmann::json::array({24.0, 24.0}));
  // This key only flags the image as SVG; its value is true, not the markup.
  EXPECT_EQ(items[6]["svg"], true);
  EXPECT_EQ(items[6]["tint"], 0xFFFF0000u);
  EXPECT_EQ(items[6]["blend"], "multiply");
  EXPECT_EQ(items[7]["font"], "Manrope");
  EXPECT_EQ(items[7]["weight"], 700);
  EXPECT_EQ(items[7]["origin"], nlohmann::json::array({4.0, 20.0}));
  EXPECT_FALSE(items[7].contains("italic"));
  EXPECT_EQ(items[8]["antiAlias"], false);
  // Six numbers in column order, with the translation in the last two.
  EXPECT_EQ(items[9]["matrix"], nlohmann::json::array({1.0, 0.0, 0.0, 1.0, 5.0, 6.0}));
  EXPECT_EQ(items[10]["opacity"], 0.25);
  EXPECT_EQ(items[11]["backdrop"], true);
  EXPECT_EQ(items[12]["mode"], "dstOut");
  EXPECT_EQ(items[14]["offset"], nlohmann::json::array({7.0, 8.0}));
  // A picture nests its own items, and its unmatched pop is kept as recorded.
  ASSERT_EQ(items[14]["items"].size(), 2u);
  EXPECT_EQ(items[14]["items"][0]["op"], "rect");
  EXPECT_EQ(items[14]["items"][1]["op"], "pop");
  EXPECT_EQ(items[15]["rect"], nlohmann::json::array({0.0, 0.0, 10.0, 20.0}));
  EXPECT_EQ(items[15]["shader"]["tile"], "mirror");
  EXPECT_FALSE(items[1]["fill"].contains("tile"));  // clamp, the default, is left out
  EXPECT_FALSE(items[7].contains("foreground"));
  EXPECT_EQ(items[16]["foreground"]["from"], nlohmann::json::array({110.0, 25.0}));
  EXPECT_EQ(items[16]["foreground"]["colors"], nlohmann::json::array({0xFFC1A6FFu, 0xFF96ECAAu}));
  // A run without shadows has no such key. JSON has no hex notation, so the array checked next
  // holds decimals: 905969664 is 0x36000000 and 4279312947 is 0xFF112233.
  EXPECT_FALSE(items[7].contains("shadows"));
  // In their order; a blur of 0 is left out.
  EXPECT_EQ(items[16]["shadows"], nlohmann::json::parse(R"([{"color": 905969664, "offset": [0.0, 4.0], "blur": 12.0},
                                                           {"color": 4279312947, "offset": [0.0, -3.0]}])"));
}

}  // namespace
}  // namespace tk
