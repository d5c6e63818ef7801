// The widgets extension's own kinds laid out and painted for the page's panel.
#include "host/extension_layout.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/extension_panel.hpp"
#include "platform/ios/timer_text.hpp"
#include "toolkit/text/fixed_advance_text_measurer.hpp"

namespace host::extension_layout_test {
namespace {

using Props = nlohmann::ordered_json;

// Builds one node of a view tree by hand; nested calls in the last argument give it children.
// Props default to an empty object, not null, so a node without settings still carries an object.
tk::RenderNode node(std::string kind, Props props = Props::object(), std::vector<tk::RenderNode> children = {}) {
  tk::RenderNode out;
  out.kind = std::move(kind);
  out.props = std::move(props);
  out.children = std::move(children);
  return out;
}

// A child whose size does not depend on the room it is offered, so the rectangles expected below
// follow by plain arithmetic.
tk::RenderNode circle(double size) { return node("circle", {{"size", size}, {"fill", 0xFF00FF00u}}); }

// Members initialise in declaration order, and the layout is built from the address of the
// measurer and from the current moment, so both have to stand before it.
struct ExtensionLayoutTest : ::testing::Test {
  // Each character is half the font size wide; lines are 1.25 font sizes high.
  tk::FixedAdvanceTextMeasurer text{0.5};
  // A fixed moment: a timer that starts at it has run for no time at all when it is laid out.
  tk::DateTime now = tk::DateTime::utc(2025, 3, 27, 12);
  std::vector<std::string> asked;
  // The lambda holds the fixture's address and writes to the list of names, which is therefore
  // declared before the layout.
  ExtensionLayout layout{{.text = &text, .now = now, .symbols = [this](std::string_view name) {
                            asked.emplace_back(name);
                            // One name alone has a picture; any other gets a null pointer, which
                            // is how a symbol outside the icon set looks to the layout.
                            if (name != "flame.fill") return std::shared_ptr<const tk::ImageData>();
                            auto image = std::make_shared<tk::ImageData>();
                            image->source = "flame.svg";
                            image->naturalSize = {24, 24};
                            image->svg = "<svg/>";
                            return std::shared_ptr<const tk::ImageData>(image);
                          }}};

  // Picks the items of one drawing type out of the list, in paint order. They are copied, so the
  // result stays valid when the list belongs to a temporary render result.
  template <class T>
  static std::vector<T> itemsOf(const tk::DisplayList& list) {
    std::vector<T> out;
    for (const auto& item : list.items) {
      if (const auto* found = std::get_if<T>(&item)) out.push_back(*found);
    }
    return out;
  }
};

// Circles of 10 in a room 100 by 20: with a spacer between two of them it takes 100 - 20 = 80, so
// the last starts at 10 + 80 = 90, and each is centred vertically at (20 - 10) / 2 = 5. With two
// spacers around one circle each gets 90 / 2 = 45.
TEST_F(ExtensionLayoutTest, StacksShareTheirRoomAsTheSystemDoes) {
  // With spacing 6 the two circles take 26, start at (100 - 26) / 2 = 37, and the second lands at
  // 37 + 16 = 53. In the overfull row 60 + 8 + 60 = 128 exceeds 100, yet the row starts at 0 and
  // the last circle at 68, so the excess hangs over the end.
  const struct {
    const char* what;
    tk::RenderNode view;
    tk::Size size;
    // The rectangle of the root's child at `index`.
    std::size_t index;
    // Relative to the whole room, not to the parent's content. For the padded column the height is
    // 12 + 10 + 12 = 34 in a room of 40, so it starts at 3 and its circle at 3 + 12 = 15.
    tk::Rect rect;
  } cases[] = {
      {"a spacer pushes the rest to the end",
       node("row", {{"spacing", 0}}, {circle(10), node("spacer"), circle(10)}), {100, 20}, 2, {90, 5, 10, 10}},
      {"two spacers share equally", node("row", {{"spacing", 0}}, {node("spacer"), circle(10), node("spacer")}),
       {100, 20}, 1, {45, 5, 10, 10}},
      {"spacing between the views, the row centred", node("row", {{"spacing", 6}}, {circle(10), circle(10)}),
       {100, 20}, 1, {53, 5, 10, 10}},
      {"a spacer's minimum length holds", node("row", {{"spacing", 0}}, {circle(60), node("spacer", {{"minLength", 8}}), circle(60)}),
       {100, 60}, 2, {68, 0, 60, 60}},
      {"leading column", node("column", {{"alignment", "leading"}, {"maxWidth", "infinity"}}, {circle(10)}),
       {100, 10}, 0, {0, 0, 10, 10}},
      {"centred column", node("column", {{"maxWidth", "infinity"}}, {circle(10)}), {100, 10}, 0, {45, 0, 10, 10}},
      {"trailing column", node("column", {{"alignment", "trailing"}, {"maxWidth", "infinity"}}, {circle(10)}),
       {100, 10}, 0, {90, 0, 10, 10}},
      {"bottom-aligned row", node("row", {{"alignment", "bottom"}}, {circle(10), circle(30)}), {100, 30}, 0,
       {26, 20, 10, 10}},
      {"padding insets the content", node("column", {{"padding", 12}, {"alignment", "leading"}, {"maxWidth", "infinity"}},
                                          {circle(10)}),
       {100, 40}, 0, {12, 15, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = layout.render(c.view, c.size);
    // Stops the test before the child is indexed, since a layout that dropped a child would
    // otherwise be read out of range.
    ASSERT_GT(result.root.children.size(), c.index);
    EXPECT_EQ(result.root.children[c.index].rect, c.rect);
    EXPECT_TRUE(result.list.balanced());
  }
}

// A bar's height is its fraction of the room, held between the minimum height and the room itself:
// 0.5 of 56 is 28, 0.01 of 56 is 0.56 and is raised to 4, and a fraction of 2 stops at 56.
TEST_F(ExtensionLayoutTest, BarsStandOnTheBottomAtTheirFractionOfTheRoom) {
  const struct {
    double fraction;
    double minHeight;
    double height;
  } cases[] = {{0.5, 4, 28}, {1, 4, 56}, {0, 4, 4}, {0.01, 4, 4}, {2, 4, 56}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fraction);
    const auto bar = node("bar", {{"fraction", c.fraction},
                                  {"minHeight", c.minHeight},
                                  {"maxWidth", 22},
                                  {"cornerRadius", 3},
                                  {"color", 0xFF7B61FFu}});
    // The room offered is 200 high, but the row's maximum height caps it, so the fractions are
    // taken of 56.
    const auto result = layout.render(node("row", {{"maxHeight", 56}}, {bar}), {100, 200});
    const auto bars = itemsOf<tk::DrawRRect>(result.list);
    ASSERT_EQ(bars.size(), 1U);
    // 100 is on offer across, and the bar still stops at its maximum width.
    EXPECT_EQ(bars[0].rrect.rect.width, 22);
    EXPECT_DOUBLE_EQ(bars[0].rrect.rect.height, c.height);
    // Compared with the child's own rectangle instead of a constant, so the check holds wherever
    // the row sits in the taller room.
    EXPECT_DOUBLE_EQ(bars[0].rrect.rect.bottom(), result.root.children[0].rect.bottom());
    EXPECT_EQ(bars[0].fill.color, tk::Color(0xFF7B61FF));
  }
}

TEST_F(ExtensionLayoutTest, ARowTooNarrowForItsBarsSharesTheRoomEqually) {
  // Seven bars of at most 22 with 5 between them want 184 of the 138 a small widget has.
  std::vector<tk::RenderNode> bars;
  for (int i = 0; i < 7; ++i) bars.push_back(node("bar", {{"fraction", 0.5}, {"maxWidth", 22}, {"color", 0xFFFFFFFFu}}));
  // The six gaps keep their full 5, 30 in all, and only the bars give way: 138 - 30 = 108 is left
  // for seven of them, about 15.43 each.
  const auto result = layout.render(node("row", {{"spacing", 5}, {"maxHeight", 56}}, std::move(bars)), {138, 100});
  ASSERT_EQ(result.root.children.size(), 7U);
  // 108 / 7 has no exact binary value, hence the tolerance.
  for (const auto& bar : result.root.children) EXPECT_NEAR(bar.rect.width, 108.0 / 7, 1e-9);
  // The last bar ends at the edge of the room, so the shrunk row neither overflows nor leaves a
  // remainder.
  EXPECT_NEAR(result.root.children.back().rect.right(), 138, 1e-9);
}

// A style brings both size and weight, as headline does with 17 and 600. A weight given beside it
// replaces only the weight, a size can stand without a style, and an empty font falls back to 17
// at 400.
TEST_F(ExtensionLayoutTest, NamedTextStylesAndWeightsGiveTheSystemsSizes) {
  const struct {
    Props font;
    double size;
    int weight;
  } cases[] = {
      {{{"style", "caption2"}}, 11, 400},
      {{{"style", "caption2"}, {"weight", "heavy"}}, 11, 800},
      {{{"style", "headline"}}, 17, 600},
      {{{"style", "title3"}, {"weight", "semibold"}}, 20, 600},
      {{{"size", 40}, {"weight", "bold"}, {"design", "rounded"}}, 40, 700},
      {Props::object(), 17, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font.dump());
    const auto result =
        layout.render(node("text", {{"text", "Quorvel"}, {"font", c.font}, {"color", 0xFF112233u}}), {300, 100});
    const auto runs = itemsOf<tk::DrawText>(result.list);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].run.fontSize, c.size);
    EXPECT_EQ(runs[0].run.fontWeight, c.weight);
    EXPECT_EQ(runs[0].run.color, tk::Color(0xFF112233));
    // The same family in each case, also for the font that asks for the rounded design.
    EXPECT_EQ(runs[0].run.fontFamily, "Manrope");
  }
}

TEST_F(ExtensionLayoutTest, TextShrinksToItsMinimumScaleAndTimersReadTheirMoment) {
  // 10 characters of 20 points: 100 wide at full size, offered 80.
  auto shrinking = node("text", {{"text", "0123456789"}, {"font", {{"size", 20}}}, {"lineLimit", 1}, {"minimumScaleFactor", 0.5}});
  // The factor that fits is 80 / 100 = 0.8, which is above the minimum of 0.5, so the font becomes
  // 20 * 0.8 = 16.
  auto runs = itemsOf<tk::DrawText>(layout.render(shrinking, {80, 40}).list);
  ASSERT_FALSE(runs.empty());
  EXPECT_DOUBLE_EQ(runs[0].run.fontSize, 16);

  // Now the factor that fits lies below the minimum: the font stops at 20 * 0.9 = 18, although its
  // 90 points of text are still wider than the 80 offered.
  shrinking.props["minimumScaleFactor"] = 0.9;
  runs = itemsOf<tk::DrawText>(layout.render(shrinking, {80, 40}).list);
  ASSERT_FALSE(runs.empty());
  EXPECT_DOUBLE_EQ(runs[0].run.fontSize, 18);

  // The interval starts at the very moment the layout was given, so the whole 25 minutes remain.
  auto timer = ios::TimerText::interval(now, now.add(std::chrono::minutes(25)), true, false);
  timer.props["font"] = {{"style", "title3"}};
  const auto result = layout.render(timer, {200, 40});
  // The text is resolved in the laid-out tree as well as in what is painted; both are checked.
  EXPECT_EQ(result.root.text, "25:00");
  runs = itemsOf<tk::DrawText>(result.list);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0].run.text, "25:00");
}

TEST_F(ExtensionLayoutTest, SymbolsComeFromTheIconSetAndAMissingOneIsAPlaceholderThatIsNamed) {
  const auto view = node("row", {{"spacing", 4}},
                         {node("image", {{"systemName", "flame.fill"}, {"font", {{"size", 20}}}, {"color", 0xFFFF9500u}}),
                          node("label", {{"systemImage", "moon.zzz"}, {"text", "Zz"}, {"font", {{"style", "caption"}}}})});
  const auto result = layout.render(view, {200, 40});
  const auto images = itemsOf<tk::DrawImage>(result.list);
  ASSERT_EQ(images.size(), 1U);
  // The picture's natural width is 24; the font size decides how large it is drawn.
  EXPECT_EQ(images[0].dst.width, 20);
  EXPECT_EQ(images[0].tint, tk::Color(0xFFFF9500));
  // A symbol that was found is not reported, only the one without a picture.
  EXPECT_EQ(result.missingSymbols, std::vector<std::string>{"moon.zzz"});
  const auto placeholders = itemsOf<tk::DrawBorder>(result.list);
  // The placeholder is the only border painted here, and its dashes set it apart from a plain
  // ring.
  ASSERT_EQ(placeholders.size(), 1U);
  EXPECT_FALSE(placeholders[0].stroke.dashes.empty());
  // The label's icon stands before its text, the size of its font.
  const auto& label = result.root.children.at(1);
  ASSERT_EQ(label.children.size(), 2U);
  // The caption style stands for 12 points, and the missing icon keeps that width as a
  // placeholder, so the text does not move.
  EXPECT_EQ(label.children[0].rect.width, 12);
  EXPECT_LT(label.children[0].rect.right(), label.children[1].rect.left);
  EXPECT_EQ(label.children[1].text, "Zz");
}

// Each kind of paint gives its own type of item: the background a rectangle, the filled dot a
// rounded rectangle, the ring a border. That is why one of each is expected.
TEST_F(ExtensionLayoutTest, CirclesAndBackgroundsPaintTheirColours) {
  const auto view = node("containerBackground",
                         {{"placement", "widget"},
                          {"gradient", {{"colors", {0xFF000000u, 0xFF222222u}}, {"startPoint", "top"}, {"endPoint", "bottom"}}}},
                         {node("row", {{"spacing", 3}},
                               {node("circle", {{"size", 6}, {"fill", "primary"}, {"opacity", 0.25}}),
                                node("circle", {{"size", 8}, {"ring", {{"color", 0xFFFF0000u}, {"lineWidth", 2}}}})})});
  const auto result = layout.render(view, {170, 170});
  const auto fills = itemsOf<tk::DrawRect>(result.list);
  ASSERT_EQ(fills.size(), 1U);
  EXPECT_EQ(fills[0].fill.kind, tk::Shader::Kind::linear);
  // The gradient runs down the middle of the room, 170 / 2 = 85 from the left, from the top edge
  // to the bottom one.
  EXPECT_EQ(fills[0].fill.from, (tk::Offset{85, 0}));
  EXPECT_EQ(fills[0].fill.to, (tk::Offset{85, 170}));
  const auto dots = itemsOf<tk::DrawRRect>(result.list);
  ASSERT_EQ(dots.size(), 1U);
  // The named colour resolves to opaque white here, and the node's opacity is applied on top of
  // it.
  EXPECT_EQ(dots[0].fill.color, tk::Color(0xFFFFFFFF).withOpacity(0.25));
  const auto rings = itemsOf<tk::DrawBorder>(result.list);
  ASSERT_EQ(rings.size(), 1U);
  EXPECT_EQ(rings[0].stroke.width, 2);
  // The ring's line does not add to its size: the border's rectangle is still 8 wide with a line
  // of 2.
  EXPECT_EQ(rings[0].rrect.rect.width, 8);
}

TEST(ExtensionPanelIconsTest, TheExtensionsSymbolsMapToTheIconSet) {
  const struct {
    const char* symbol;
    const char* icon;
  } cases[] = {{"flame.fill", "filled/flame"},
               {"checkmark.circle.fill", "filled/circle-check"},
               {"timer", "outline/alarm"},
               {"calendar", "outline/calendar"}};
  for (const auto& c : cases) EXPECT_EQ(ExtensionPanel::iconFor(c.symbol), c.icon) << c.symbol;
  EXPECT_EQ(ExtensionPanel::iconFor("moon.zzz"), std::nullopt);
}

}  // namespace
}  // namespace host::extension_layout_test
