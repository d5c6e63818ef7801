/*
 * Checks how an image is cut into up to nine pieces around a centre slice and fitted to a box. The
 * first tests call the layout function directly with plain numbers; the last sends a real SVG
 * through loader, cache and pipeline and reads the drawn pieces back from the display list. Pieces
 * come row by row from the top left, so when all nine are present index 4 is the centre and 8 the
 * bottom right corner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/image/image_cache.hpp"
#include "toolkit/image/manual_image_loader.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/rendering/layout_helpers.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

using tk::testing::WidgetTester;

namespace {

std::vector<tk::Rect> dstOf(const std::vector<tk::layout::FittedRects>& pieces) {
  std::vector<tk::Rect> out;
  for (const auto& p : pieces) out.push_back(p.dst);
  return out;
}

struct SliceCase {
  const char* name;
  tk::Size natural;
  tk::Rect slice;
  tk::Rect box;
  std::vector<tk::Rect> dst;
};

TEST(NinePatch, CornersKeepTheirSizeAndTheCentreStretches) {
  // Empty rows and columns are dropped, not returned with zero size. In the second case the
  // corners need 20 but have 10, so each shrinks to 5, leaving 2 columns by 3 rows. In the third
  // the slice leaves borders of 5 left, 5 right, 0 top and 5 bottom, so a 40 x 40 box has a 30 x
  // 35 middle.
  const std::vector<SliceCase> cases{
      // Corners 10 x 10 of a 30 x 30 image over 100 x 50: middle column 80, middle row 30.
      {"stretched", {30, 30}, {10, 10, 10, 10}, {0, 0, 100, 50},
       {{0, 0, 10, 10}, {10, 0, 80, 10}, {90, 0, 10, 10},
        {0, 10, 10, 30}, {10, 10, 80, 30}, {90, 10, 10, 30},
        {0, 40, 10, 10}, {10, 40, 80, 10}, {90, 40, 10, 10}}},
      // A box narrower than both corners: they shrink together and the centre column goes.
      {"narrower than the corners", {30, 30}, {10, 10, 10, 10}, {5, 0, 10, 30},
       {{5, 0, 5, 10}, {10, 0, 5, 10}, {5, 10, 5, 10}, {10, 10, 5, 10}, {5, 20, 5, 10}, {10, 20, 5, 10}}},
      // A slice touching the image's top edge leaves no top row.
      {"slice at the top", {20, 20}, {5, 0, 10, 15}, {0, 0, 40, 40},
       {{0, 0, 5, 35}, {5, 0, 30, 35}, {35, 0, 5, 35}, {0, 35, 5, 5}, {5, 35, 30, 5}, {35, 35, 5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dstOf(tk::layout::ninePatchRects(c.natural, c.slice, c.box)), c.dst);
  }
}

TEST(NinePatch, SourcePiecesFollowTheSlice) {
  // Borders are 100 on both sides (430 - 330) and 24 above and below (114 - 90). The centre
  // therefore gets 358 - 200 = 158 by 117 - 48 = 69, and the last corner starts at {258, 93}.
  const auto pieces = tk::layout::ninePatchRects({430, 114}, tk::Rect::fromLTWH(100, 24, 230, 66), {0, 0, 358, 117});
  ASSERT_EQ(pieces.size(), 9u);
  EXPECT_EQ(pieces[0].src, (tk::Rect{0, 0, 100, 24}));
  EXPECT_EQ(pieces[4].src, (tk::Rect{100, 24, 230, 66}));
  EXPECT_EQ(pieces[4].dst, (tk::Rect{100, 24, 158, 69}));
  EXPECT_EQ(pieces[8].src, (tk::Rect{330, 90, 100, 24}));
  EXPECT_EQ(pieces[8].dst, (tk::Rect{258, 93, 100, 24}));
}

// Picture offsets are not added, so each rectangle is in the coordinates of the picture that holds
// it.
void collectImages(const std::vector<tk::DisplayItem>& items, std::vector<tk::Rect>& out) {
  for (const auto& item : items) {
    if (const auto* i = std::get_if<tk::DrawImage>(&item)) out.push_back(i->dst);
    if (const auto* p = std::get_if<tk::DrawPicture>(&item)) collectImages(p->picture->items, out);
  }
}

TEST(NinePatch, ABoxDrawsItsImageInNinePiecesAndReportsTheSlice) {
  WidgetTester tester;
  tk::ManualImageLoader loader;
  tk::ImageCache cache(loader);
  tester.binding().pipeline().setImageCache(&cache);
  const tk::DecorationImage image{.asset = "bkg.svg", .centerSlice = tk::Rect::fromLTWH(10, 10, 10, 10)};
  tester.pumpWidget(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                               {tk::Box({.width = 100, .height = 50, .image = image})}));
  // The first pump has to come before this, as it makes the box ask for the image; `complete` then
  // supplies the bytes for that request.
  ASSERT_TRUE(loader.complete("bkg.svg", [] {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"30\"><rect width=\"30\" height=\"30\"/></svg>";
    return std::vector<std::uint8_t>(svg.begin(), svg.end());
  }()));
  // The image reaches the cache through the event loop, so wait for it there before pumping the
  // frame that draws it.
  tester.loop().runUntil([&] { return cache.peek("bkg.svg") != nullptr; });
  tester.pump();
  std::vector<tk::Rect> drawn;
  collectImages(tester.displayList().items, drawn);
  ASSERT_EQ(drawn.size(), 9u);
  EXPECT_EQ(drawn[4], (tk::Rect{10, 10, 80, 30}));
  // The node writes the slice as left, top, right, bottom: 10 + 10 gives the 20s.
  EXPECT_EQ(tester.renderNode(tk::find::byType<tk::Box>()).props["image"]["centerSlice"],
            nlohmann::ordered_json::parse("[10,10,20,20]"));
}

}  // namespace
