/*
 * Checks the pixels that session replay captures from three sources: the scene's windows drawn
 * together, a whole frame handed over by a bridged runtime, and separate layers stacked into one
 * image. Tests that need a live window share a fixture whose base supplies `window` and `scene`;
 * they change those first and then ask `capturing` for a result. Images are probed at single
 * pixels, so a position in points has to be multiplied by the output scale. The last test needs no
 * pixels: it pins down when a bridged surface counts as unobstructed.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/testing/rasterizer_fonts_release.hpp"
#include "platform/uikit/tk_text_input_view.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_remote_keyboard_window.hpp"

namespace vorlix::native::testing {
namespace {

[[maybe_unused]] const bool fontsReleased = ios::testing::releaseRasterizerFontsAfterTests();

// Blue, green, red of one output pixel.
std::array<int, 3> bgr(const ios::CGImage& image, int x, int y) {
  // Four bytes per pixel and no padding between rows: in an image 780 wide, pixel (20, 20) starts
  // at byte (20 × 780 + 20) × 4 = 62,480. The cast makes the product a `std::size_t` before it
  // could overflow an `int`. Nothing checks the bounds, so callers must keep x and y inside the
  // image.
  const auto* p = &image.bgrx[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

// The channel order is the reverse of `UIColor`, which takes red first: `UIColor{1, 0, 0, 1}` is
// expected here as {0, 0, 255}.
constexpr std::array<int, 3> kRedPixel{0, 0, 255};
constexpr std::array<int, 3> kGreenPixel{0, 255, 0};
constexpr std::array<int, 3> kBluePixel{255, 0, 0};

// The window belongs to no scene yet; a test has to pass it to `scene->addWindow` before a capture
// can find it.
std::shared_ptr<ios::UIWindow> coloredWindow(ios::CGRect frame, ios::UIColor color, double level) {
  auto window = std::make_shared<ios::UIWindow>(frame);
  window->setBackgroundColor(color);
  window->setWindowLevel(level);
  return window;
}

class ReplayWindowCapturingTest : public ReplayFixture {
 protected:
  ReplayWindowCapturing capturing;
};

TEST(ReplayCaptureGeometryTest, EvenPixelsAtAtMostTwiceThePoints) {
  struct Case {
    ios::CGRect bounds;
    double screenScale;
    std::optional<ReplayWindowCapturing::Geometry> expected;
  };
  // The scale is capped at 2 and each side is cut down to an even number of pixels. 390.5 pt at 2
  // gives 781, cut to 780, so `sx` is 780 / 390.5 while `sy` stays 2. 0.5 pt at 2 gives 1 pixel,
  // cut to 0, and an empty side means no geometry at all.
  const Case cases[] = {
      {ios::CGRect::make(0, 0, 390, 844), 3, ReplayWindowCapturing::Geometry{780, 1688, 2, 2}},
      {ios::CGRect::make(0, 0, 390, 844), 1, ReplayWindowCapturing::Geometry{390, 844, 1, 1}},
      {ios::CGRect::make(0, 0, 390.5, 844), 2, ReplayWindowCapturing::Geometry{780, 1688, 780 / 390.5, 2}},
      {ios::CGRect::make(0, 0, 0.5, 100), 2, std::nullopt},
      {ios::CGRect::make(0, 0, 100, 0), 2, std::nullopt},
  };
  for (const auto& c : cases) {
    ios::UIWindow window(c.bounds);
    window.setScreenScale(c.screenScale);
    const auto geometry = ReplayWindowCapturing::outputGeometry(window);
    // Both optionals must agree on holding a value before either is dereferenced below.
    ASSERT_EQ(geometry.has_value(), c.expected.has_value()) << c.bounds.width() << " @" << c.screenScale;
    if (!geometry) continue;
    EXPECT_EQ(geometry->width, c.expected->width);
    EXPECT_EQ(geometry->height, c.expected->height);
    EXPECT_DOUBLE_EQ(geometry->sx, c.expected->sx);
    EXPECT_DOUBLE_EQ(geometry->sy, c.expected->sy);
  }
}

TEST_F(ReplayWindowCapturingTest, DrawsWindowsByLevelSkipsKeyboardsAndHigherWindowsCoverLowerMasks) {
  // A screen scale of 3 still yields a frame at 2, so the pixel positions probed below are twice
  // the points.
  window->setScreenScale(3);
  window->setBackgroundColor(ios::UIColor{1, 0, 0, 1});
  auto label = std::make_shared<ios::UILabel>(ios::CGRect::make(100, 300, 200, 40));
  label->text = "Private notes";
  window->addSubview(label);
  // Added first but higher: drawn last, over the label's cover.
  scene->addWindow(coloredWindow(ios::CGRect::make(100, 300, 100, 40), ios::UIColor{0, 1, 0, 1}, 2000));
  // At level 10000 the keyboard would be painted over all the other windows, blue from point 544
  // down to 844. The red probe at pixel row 1500, which is point 750, therefore holds only if the
  // keyboard is left out.
  auto keyboard = std::make_shared<ios::UIRemoteKeyboardWindow>(ios::CGRect::make(0, 544, 390, 300));
  keyboard->setBackgroundColor(ios::UIColor{0, 0, 1, 1});
  keyboard->setWindowLevel(10000);
  scene->addWindow(keyboard);
  // Equal levels keep the order they were added in: blue over green.
  scene->addWindow(coloredWindow(ios::CGRect::make(0, 0, 50, 50), ios::UIColor{0, 1, 0, 1}, 1));
  scene->addWindow(coloredWindow(ios::CGRect::make(0, 0, 50, 50), ios::UIColor{0, 0, 1, 1}, 1));

  const auto frame = capturing.captureWindows(true, true);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 780);
  EXPECT_EQ(frame->height, 1688);
  const auto image = frame->render();
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 780);
  // Pixel (20, 20) is point (10, 10), inside both 50 pt windows. Pixel (250, 620) is point (125,
  // 310), where the green window overlaps the label.
  EXPECT_EQ(bgr(*image, 20, 20), kBluePixel);
  EXPECT_EQ(bgr(*image, 250, 620), kGreenPixel);  // the alert over the cover
  EXPECT_EQ(bgr(*image, 300, 1500), kRedPixel);   // no keyboard
  // The label's uncovered part is one flat cover: no text shows.
  const auto cover = bgr(*image, 450, 605);
  EXPECT_NE(cover, kRedPixel);
  // The grid spans points 210 to 290 by 305 to 335: inside the label, to the right of the green
  // window that ends at 200, and a little in from the cover's border so that blended edges cannot
  // disturb the comparison.
  for (int x = 420; x < 580; x += 3) {
    for (int y = 610; y < 670; y += 3) ASSERT_EQ(bgr(*image, x, y), cover) << x << "," << y;
  }
}

TEST_F(ReplayWindowCapturingTest, NoFrameWithoutAWindowToDraw) {
  // With the fixture's window hidden there is nothing to draw, and the answer is an empty optional
  // rather than a blank frame.
  window->setHidden(true);
  EXPECT_FALSE(capturing.captureWindows(false, false));
  scene->setActivationState(ios::UIScene::ActivationState::background);
  EXPECT_FALSE(capturing.captureWindows(false, false));
}

TEST_F(ReplayWindowCapturingTest, BridgedBuffersMustHoldEveryPixel) {
  struct Case {
    std::size_t bytes;
    int width;
    int height;
    bool frame;
  };
  // A buffer needs width × height × 4 bytes: 100 × 100 takes 40,000, so 39,999 is refused. An
  // empty buffer would satisfy a width of 0, which must be refused all the same. 9000 × 1 has all
  // its 36,000 bytes and still fails while 8192 × 1 passes, so the side length is limited as well.
  const Case cases[] = {
      {39'999, 100, 100, false}, {40'000, 100, 100, true},  {0, 0, 100, false},
      {36'000, 9000, 1, false},  {32'768, 8192, 1, true},   {16, 65536, 65536, false},  // 2^32 × 4 wraps in 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.bytes));
    ReplayCapture::BridgedFrame bridged{std::vector<std::uint8_t>(c.bytes, 255), c.width, c.height, {}, {}, {}};
    const auto frame = capturing.captureBridgedFrame(bridged);
    ASSERT_EQ(frame.has_value(), c.frame);
    // The static renderer must refuse the same buffers by itself. Its 10 × 10 output is valid in
    // each case, so a refusal can come only from the input.
    EXPECT_EQ(ReplayWindowCapturing::renderBridgedFrame(bridged.rgba, c.width, c.height, {}, 10, 10, 1).has_value(),
              c.frame);
    if (!frame) continue;
    // The frame takes the window's output size, not the buffer's: 100 × 100 is stretched to 780 ×
    // 1688.
    EXPECT_EQ(std::pair(frame->width, frame->height), std::pair(780, 1688));
    EXPECT_TRUE(frame->render());
  }
}

TEST(ReplayBridgedRenderTest, ColoursAndRowOrderSurviveStretching) {
  // 2 × 2: a red top row, a blue bottom row, premultiplied RGBA.
  const std::vector<std::uint8_t> rgba{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  // Each source pixel grows to a 20 × 20 block, and red and blue must change places on the way
  // from RGBA input to BGRX output. The probes stay clear of row 20, where scaling may mix the two
  // colours.
  const auto image = ReplayWindowCapturing::renderBridgedFrame(rgba, 2, 2, {}, 40, 40, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(bgr(*image, 20, 0), kRedPixel);
  EXPECT_EQ(bgr(*image, 0, 5), kRedPixel);
  EXPECT_EQ(bgr(*image, 39, 39), kBluePixel);
  // A mask in points covers its scaled pixels only.
  const auto masked = ReplayWindowCapturing::renderBridgedFrame(rgba, 2, 2, {ios::CGRect::make(0, 0, 5, 5)}, 40, 40, 2);
  // At scale 2 the 5 × 5 pt mask covers pixels 0 to 9 on both axes, so (5, 5) is hidden and (15,
  // 5) keeps its colour.
  EXPECT_NE(bgr(*masked, 5, 5), kRedPixel);
  EXPECT_EQ(bgr(*masked, 15, 5), kRedPixel);
}

TEST(ReplayLayersRenderTest, LayersGoToTheirRectsTopRowFirst) {
  // The colour arguments go in blue, green, red order, so 0, 0, 255 makes the red image.
  auto top = std::make_shared<const ios::CGImage>(solidImage(4, 2, 0, 0, 255));
  auto bottom = std::make_shared<const ios::CGImage>(solidImage(4, 2, 255, 0, 0));
  const auto image = ReplayWindowCapturing::renderLayers(
      {{top, ios::CGRect::make(0, 0, 20, 10), {}}, {bottom, ios::CGRect::make(0, 10, 20, 10), {}}}, 20, 20, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(bgr(*image, 10, 0), kRedPixel);
  EXPECT_EQ(bgr(*image, 10, 19), kBluePixel);
  EXPECT_FALSE(ReplayWindowCapturing::renderLayers({}, 0, 20, 1));
}

TEST_F(ReplayWindowCapturingTest, BridgedSurfaceMustBeAloneOnScreen) {
  struct Case {
    const char* name;
    // Runs once the surface fills the window on its own, and makes the one alteration that the
    // case is about.
    std::function<void(ios::UIView& root, ios::UIView& surface)> change;
    bool unobstructed;
  };
  const auto makeView = [](const ios::CGRect& frame) { return std::make_shared<ios::UIView>(frame); };
  // Order matters among siblings, since a view obstructs only when it lies above the surface and
  // is visible. The size may fall short by 1 pt but not by 2: a width of 389 out of 390 passes and
  // 388 does not.
  const Case cases[] = {
      {"alone", [](auto&, auto&) {}, true},
      {"a later visible sibling", [&](auto& root, auto&) { root.addSubview(makeView(ios::CGRect::make(10, 10, 40, 20))); },
       false},
      {"a later hidden sibling",
       [&](auto& root, auto&) {
         auto view = makeView(ios::CGRect::make(10, 10, 40, 20));
         view->setHidden(true);
         root.addSubview(view);
       },
       true},
      {"an earlier sibling",
       [&](auto& root, auto& surface) {
         root.addSubview(makeView(ios::CGRect::make(10, 10, 40, 20)));
         // Adding a child again moves it to the front, which leaves the new view underneath the
         // surface.
         root.addSubview(surface.shared_from_this());
       },
       true},
      {"the runtime's text input inside",
       [](auto&, auto& surface) {
         surface.addSubview(std::make_shared<ios::TkTextInputView>(ios::CGRect::make(0, 0, 1, 1)));
       },
       true},
      {"another view inside", [&](auto&, auto& surface) { surface.addSubview(makeView(ios::CGRect::make(0, 0, 5, 5))); },
       false},
      {"2 pt short", [](auto&, auto& surface) { surface.setFrame(ios::CGRect::make(0, 0, 388, 844)); }, false},
      {"1 pt short", [](auto&, auto& surface) { surface.setFrame(ios::CGRect::make(0, 0, 389, 844)); }, true},
      {"another window",
       [this](auto&, auto&) { scene->addWindow(coloredWindow(ios::CGRect::make(0, 0, 50, 50), {}, 1)); }, false},
      {"a keyboard window",
       [this](auto&, auto&) {
         scene->addWindow(std::make_shared<ios::UIRemoteKeyboardWindow>(ios::CGRect::make(0, 544, 390, 300)));
       },
       true},
      {"hidden", [](auto&, auto& surface) { surface.setHidden(true); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = makeView(ios::CGRect::make(0, 0, 390, 844));
    auto surface = std::make_shared<ios::TkSurfaceView>(ios::CGRect::make(0, 0, 390, 844));
    root->addSubview(surface);
    window->addSubview(root);
    c.change(*root, *surface);
    EXPECT_EQ(capturing.isBridgedSurfaceUnobstructed(*surface), c.unobstructed);
    // The cases share one window and scene, so whatever a case added has to go before the next
    // one. Windows are taken from the back until one remains, which keeps the fixture's own.
    root->removeFromSuperview();
    while (scene->windows().size() > 1) scene->removeWindow(scene->windows().back().get());
  }
  // A surface outside the capture window never counts.
  ios::TkSurfaceView detached(ios::CGRect::make(0, 0, 390, 844));
  EXPECT_FALSE(capturing.isBridgedSurfaceUnobstructed(detached));
}

}  // namespace
}  // namespace vorlix::native::testing
