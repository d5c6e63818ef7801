// Icons draw their set's SVG through the image cache, at their size and tint,
// as an SvgPicture of the same asset would.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit/base/logger.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/image/manual_image_loader.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"

using tk::testing::WidgetTester;

namespace {

// One image found in the display list, flattened out of its nested pictures so that tests can
// compare it directly.
struct DrawnIcon {
  std::string source;
  tk::Rect dst;  // in the view
  std::optional<tk::Color> tint;
};

// Recurses through nested pictures and adds up their offsets on the way: an image at {0, 0} in a
// picture placed at {10, 10} is reported at {10, 10}. Only offsets are followed, and items of
// other kinds are skipped.
void collectDrawn(const std::vector<tk::DisplayItem>& items, tk::Offset at, std::vector<DrawnIcon>& out) {
  for (const auto& item : items) {
    if (const auto* i = std::get_if<tk::DrawImage>(&item)) {
      out.push_back({i->image->source,
                     {i->dst.left + at.dx, i->dst.top + at.dy, i->dst.width, i->dst.height},
                     i->tint});
    }
    if (const auto* p = std::get_if<tk::DrawPicture>(&item)) {
      collectDrawn(p->picture->items, {at.dx + p->offset.dx, at.dy + p->offset.dy}, out);
    }
  }
}

// Starts at the view's origin, so the rectangles come out in view coordinates and in drawing
// order.
std::vector<DrawnIcon> drawnIcons(const WidgetTester& tester) {
  std::vector<DrawnIcon> out;
  collectDrawn(tester.displayList().items, {}, out);
  return out;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A 24 x 24 outline drawing, as the design system's icons are.
const std::string kOutline =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" "
    "stroke=\"currentColor\"><path d=\"M3 3l18 18\"/></svg>";

const tk::Color kTint(0xFF7A746C);

// A harness with an image cache over a loader the test answers.
struct IconStage {
  // Members are destroyed in reverse order, so the cache goes before the loader it was built on,
  // and the tester goes last.
  WidgetTester tester;
  tk::ManualImageLoader loader;
  tk::ImageCache cache{loader};

  // The pipeline gets a plain pointer to the cache, which is why the tree must not outlive this
  // stage's cache.
  IconStage() { tester.binding().pipeline().setImageCache(&cache); }
  // Takes the widget tree down while the cache and the loader still exist; the members themselves
  // are destroyed only after this body.
  ~IconStage() { tester.pumpWidget(nullptr); }

  // Completes the pending load of the asset with the outline drawing. The assertion fails if no
  // such load could be completed, and it leaves only this helper, not the calling test.
  void answer(const std::string& asset) {
    ASSERT_TRUE(loader.complete(asset, bytesOf(kOutline))) << asset;
    // The drawing reaches the cache through the event loop, so the loop runs until the cache holds
    // it; the pump after that paints the frame that shows it.
    tester.loop().runUntil([&] { return cache.peek(asset) != nullptr; });
    tester.pump();
  }
};

TEST(IconSet, AnIconDrawsItsSetsSvgAtItsSizeTintedAsAnSvgPictureWould) {
  struct Case {
    const char* name;
    tk::WidgetPtr icon;
    std::optional<double> size;  // of the SvgPicture to compare with
    std::optional<tk::Color> tint;
    tk::Rect dst;
  };
  // The last case has no size because it has no SvgPicture beside it. Its box is 40 wide and the
  // icon 20, so the icon starts at (40 - 20) / 2 = 10 on both axes.
  const std::vector<Case> cases{
      {"sized and tinted", tk::Icon("wifi_off", {.size = 16, .color = kTint}), 16, kTint, {0, 0, 16, 16}},
      {"24 and its own colours by default", tk::Icon("wifi_off"), 24, std::nullopt, {0, 0, 24, 24}},
      // Made larger than its size, it stays at its size in the middle.
      {"in a larger tight box", tk::Box({.width = 40, .height = 40}, tk::Icon("wifi_off", {.size = 20, .color = kTint})),
       std::nullopt, kTint, {10, 10, 20, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for each case, so that a drawing cached by an earlier case cannot hide a missing
    // load.
    IconStage stage;
    stage.tester.binding().pipeline().setIcons(tk::IconSet{{"wifi_off", "icons/wifi-off.svg"}});
    tk::WidgetList row{c.icon};
    if (c.size) {
      row.push_back(tk::SvgPicture::asset("icons/wifi-off.svg", {.width = c.size, .height = c.size, .color = c.tint}));
    }
    // Start alignment on both axes puts the first item at the view's top left, which the expected
    // rectangles count from.
    stage.tester.pumpWidget(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                                       {tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start}, row)}));
    // Nothing until the cache has the drawing; both wait on one load.
    EXPECT_TRUE(drawnIcons(stage.tester).empty());
    stage.answer("icons/wifi-off.svg");

    const auto images = drawnIcons(stage.tester);
    // Icon first, then the picture if there is one, in the order of the row.
    ASSERT_EQ(images.size(), c.size ? 2u : 1u);
    EXPECT_EQ(images[0].source, "icons/wifi-off.svg");
    EXPECT_EQ(images[0].dst, c.dst);
    EXPECT_EQ(images[0].tint, c.tint);
    if (c.size) {
      const auto& picture = images[1];
      EXPECT_EQ(picture.source, images[0].source);
      // The picture follows the icon without spacing: after a 16 wide icon it starts at 16.
      EXPECT_EQ(picture.dst, (tk::Rect{images[0].dst.left + *c.size, 0, *c.size, *c.size}));
      EXPECT_EQ(picture.tint, images[0].tint);
    }
  }
}

TEST(IconSet, ANameTheSetLacksDrawsNothingAndIsLoggedOnce) {
  IconStage stage;
  // The set knows only "sync", so the other names used below have no asset.
  stage.tester.binding().pipeline().setIcons(tk::IconSet{{"sync", "icons/refresh.svg"}});
  tk::Log::ScopedCapture log;
  // The same unknown name twice in one frame, to show that the log line goes by name and not by
  // widget.
  stage.tester.pumpWidget(tk::Row({}, {tk::Icon("wifi_off"), tk::Icon("wifi_off", {.size = 16}), tk::Icon("sync")}));
  stage.answer("icons/refresh.svg");
  // Another frame paints the unknown icons again.
  stage.tester.pumpWidget(tk::Row({}, {tk::Icon("wifi_off", {.size = 18}), tk::Icon("sync"), tk::Icon("lock")}));

  const auto images = drawnIcons(stage.tester);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].source, "icons/refresh.svg");
  // Unknown names never reach the loader, and the second frame draws "sync" without asking for it
  // again.
  EXPECT_EQ(stage.loader.requests(), std::vector<std::string>{"icons/refresh.svg"});
  // Three "wifi_off" icons over two frames give one line, and "lock" gives its own when it first
  // appears.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"[icons] no icon named \"wifi_off\" in the icon set",
                                                   "[icons] no icon named \"lock\" in the icon set"}));
  // Still laid out at its size, so a row keeps its place.
  EXPECT_EQ(stage.tester.sizeOf(tk::find::byIcon("lock")), (tk::Size{24, 24}));
}

// Having no set at all is not an error, unlike a set that lacks the name: nothing is requested and
// nothing is logged.
TEST(IconSet, WithoutASetIconsDrawNothingAndLogNothing) {
  IconStage stage;
  tk::Log::ScopedCapture log;
  stage.tester.pumpWidget(tk::Row({}, {tk::Icon("wifi_off"), tk::Icon("sync")}));
  stage.tester.pump();
  EXPECT_TRUE(drawnIcons(stage.tester).empty());
  EXPECT_TRUE(stage.loader.requests().empty());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
