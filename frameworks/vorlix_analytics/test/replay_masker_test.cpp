/*
 * Checks how a replay picture gets its covers, from the choice of what to hide to the painted
 * pixels. A single view is first classified as input, text, image, web view or nothing; a walk
 * over a window then turns such answers into rectangles in window coordinates; and painting fills
 * those rectangles in a BGRX bitmap with a colour taken from the pixels beneath. Most tests run a
 * table of cases and print the case's label on failure. Times come from the fixture's clock,
 * because masks reported over the bridge go stale. Those masks are static state of the masker, so
 * the test that sets them clears them before each case.
 */
#include <functional>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"
#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/tk_text_input_view.hpp"
#include "platform/uikit/ui_image_view.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_text_field.hpp"
#include "platform/uikit/ui_text_view.hpp"

namespace vorlix::native::testing {
namespace {

using ios::CGRect;
using Kind = ReplayMasker::Kind;

// A view of any class name, as a foreign runtime's views are.
class NamedView : public ios::UIView {
 public:
  NamedView(std::string name, CGRect frame) : ios::UIView(frame), _name(std::move(name)) {}
  // The masker has only this name to go by: the cases below use the same C++ type throughout and
  // still expect different kinds.
  [[nodiscard]] std::string className() const override { return _name; }

 private:
  std::string _name;
};

// The frame is in the parent's coordinates. Several callers drop the returned pointer and rely on
// the parent to keep the view alive.
template <class V>
std::shared_ptr<V> add(ios::UIView& parent, CGRect frame) {
  auto view = std::make_shared<V>(frame);
  parent.addSubview(view);
  return view;
}

std::shared_ptr<NamedView> addNamed(ios::UIView& parent, std::string name, CGRect frame) {
  auto view = std::make_shared<NamedView>(std::move(name), frame);
  parent.addSubview(view);
  return view;
}

using ReplayMaskerTest = ReplayFixture;

// Real controls are told apart by type and state, foreign ones by class name. Names are
// case-sensitive: WKWebView is a web view, while wkwebview gets no kind.
TEST_F(ReplayMaskerTest, ClassifiesEachKindOfView) {
  // The view is built by a function so that it can be configured first and exists only while its
  // case runs. An empty kind means that the view itself asks for no cover.
  struct Case {
    std::string label;
    std::function<std::shared_ptr<ios::UIView>()> make;
    std::optional<Kind> kind;
  };
  const auto r = CGRect::make(0, 0, 10, 10);
  const std::vector<Case> cases{
      {"text field", [&] { return std::make_shared<ios::UITextField>(r); }, Kind::input},
      {"editable text view", [&] { return std::make_shared<ios::UITextView>(r); }, Kind::input},
      {"read-only text view",
       [&] {
         auto v = std::make_shared<ios::UITextView>(r);
         // The editable flag alone moves a text view from input to text. That matters because
         // inputs stay covered when the masking of text is switched off.
         v->isEditable = false;
         return v;
       },
       Kind::text},
      {"foreign input", [&] { return std::make_shared<NamedView>("RCTSinglelineTextInputView", r); }, Kind::input},
      {"label", [&] { return std::make_shared<ios::UILabel>(r); }, Kind::text},
      {"drawn text", [&] { return std::make_shared<NamedView>("SwiftUI.CGDrawingView", r); }, Kind::text},
      {"image view", [&] { return std::make_shared<ios::UIImageView>(r); }, Kind::image},
      {"foreign image", [&] { return std::make_shared<NamedView>("RCTImageComponentView", r); }, Kind::image},
      {"web view", [&] { return std::make_shared<NamedView>("WKWebView", r); }, Kind::webView},
      {"hosted image layer",
       [&] {
         auto v = std::make_shared<NamedView>("SwiftUI.ImageLayerView", r);
         // Layer contents make the difference for this class name: with an image it counts as one,
         // and the next case, without contents, gets no kind.
         v->setLayerContents(std::make_shared<ios::CGImage>(solidImage(1, 1, 0, 0, 0)));
         return v;
       },
       Kind::image},
      {"hosted view without image", [&] { return std::make_shared<NamedView>("SwiftUI.ImageLayerView", r); },
       std::nullopt},
      {"case differs", [&] { return std::make_shared<NamedView>("wkwebview", r); }, std::nullopt},
      {"plain view", [&] { return std::make_shared<ios::UIView>(r); }, std::nullopt},
  };
  // The shared pointer returned by the factory lives until the end of the full expression, so the
  // reference passed on stays valid during the call.
  for (const auto& c : cases) EXPECT_EQ(ReplayMasker::classifyView(*c.make(), clock.now()), c.kind) << c.label;
}

// The surface draws its widgets itself, so the bridged masks are the only knowledge of what is in
// it. Without a recent report the whole surface counts as input. The limit is inclusive: a report
// 2500 ms old still counts, one 2501 ms old does not.
TEST_F(ReplayMaskerTest, SurfaceIsCoveredWholeUnlessBridgedMasksAreFresh) {
  ios::TkSurfaceView surface(CGRect::make(0, 0, 390, 844));
  struct Case {
    std::string label;
    // Empty means that no report was made at all. That differs from a fresh report with no masks,
    // which says there is nothing to cover and leaves the surface visible.
    std::optional<std::chrono::milliseconds> reportedAgo;
    std::vector<CGRect> masks;
    std::optional<Kind> kind;
  };
  const std::vector<Case> cases{
      {"never reported", std::nullopt, {}, Kind::input},
      {"fresh", 1000ms, {CGRect::make(0, 0, 5, 5)}, std::nullopt},
      {"empty and fresh", 1000ms, {}, std::nullopt},
      {"exactly 2.5 s", 2500ms, {}, std::nullopt},
      {"older than 2.5 s", 2501ms, {CGRect::make(0, 0, 5, 5)}, Kind::input},
  };
  for (const auto& c : cases) {
    // Without this, the report of the case before would still be in force.
    ReplayMasker::clearBridgedMasks();
    if (c.reportedAgo) ReplayMasker::setBridgedMasks(c.masks, clock.now() - *c.reportedAgo);
    EXPECT_EQ(ReplayMasker::classifyView(surface, clock.now()), c.kind) << c.label;
  }
}

// The expected lists are compared as vectors, so the order and the number of covers count as well
// as their frames. A parent's cover comes before those of its subviews.
TEST_F(ReplayMaskerTest, WalkFindsWhatToCover) {
  struct Case {
    std::string label;
    std::function<void(ios::UIWindow&)> build;
    // In each case the first flag after the builder is for text and the second for images.
    bool maskAllText;
    bool maskAllImages;
    std::vector<CGRect> expected;
  };
  const std::vector<Case> cases{
      {"password field inside an unmasked view",
       [](ios::UIWindow& w) {
         auto box = add<ios::UIView>(w, CGRect::make(10, 10, 200, 100));
         vorlixUnmask(*box);
         // Unmasking a parent does not reach a password field. The cover is in window coordinates:
         // the box at 10 plus the field at 5 gives 15 on both axes.
         add<ios::UITextField>(*box, CGRect::make(5, 5, 50, 20))->isSecureTextEntry = true;
       },
       true, true, {CGRect::make(15, 15, 50, 20)}},
      {"label inside an unmasked view",
       [](ios::UIWindow& w) {
         auto box = add<ios::UIView>(w, CGRect::make(10, 10, 200, 100));
         vorlixUnmask(*box);
         // Same layout as the case before, but an ordinary label does follow its unmasked parent,
         // even with text masking on.
         add<ios::UILabel>(*box, CGRect::make(5, 5, 50, 20));
       },
       true, true, {}},
      {"masked view covers its subtree once",
       [](ios::UIWindow& w) {
         auto box = add<ios::UIView>(w, CGRect::make(0, 0, 100, 100));
         // Both switches are off, so the explicit mark is the only reason for a cover here, and
         // the cover takes the box's whole frame.
         vorlixMask(*box);
         add<ios::UILabel>(*box, CGRect::make(0, 0, 10, 10));
       },
       false, false, {CGRect::make(0, 0, 100, 100)}},
      {"marker frame plus 1 point keeps text uncovered",
       [](ios::UIWindow& w) {
         // The label spans 9 to 61 across and 9 to 31 down, the marker 10 to 60 and 10 to 30. It
         // sticks out by 1 point on each side, which is still within the tolerance. The marker is
         // a sibling, so it works by position and not by parentage.
         add<ios::UILabel>(w, CGRect::make(9, 9, 52, 22));
         auto marker = add<VorlixMaskMarkerView>(w, CGRect::make(10, 10, 50, 20));
         vorlixUnmask(*marker);
       },
       true, true, {}},
      {"text reaching 2 points beyond the marker is covered",
       [](ios::UIWindow& w) {
         // The label ends at 62 and the marker at 60. Being 2 points over on one side is enough to
         // lose the exemption, and then the whole label is covered, not just the excess.
         add<ios::UILabel>(w, CGRect::make(10, 10, 52, 20));
         auto marker = add<VorlixMaskMarkerView>(w, CGRect::make(10, 10, 50, 20));
         vorlixUnmask(*marker);
       },
       true, true, {CGRect::make(10, 10, 52, 20)}},
      {"web view with both switches off",
       [](ios::UIWindow& w) { addNamed(w, "WKWebView", CGRect::make(0, 100, 390, 400)); }, false, false,
       {CGRect::make(0, 100, 390, 400)}},
      {"field inside a web view is its own input",
       [](ios::UIWindow& w) {
         auto web = addNamed(w, "WKWebView", CGRect::make(0, 100, 390, 400));
         auto inner = add<ios::UIView>(*web, CGRect::make(0, 0, 390, 400));
         // The web view's own cover does not stop the search for inputs below it. The web view
         // starts at y 100, so the field at 10 is reported at 110.
         add<ios::UITextField>(*inner, CGRect::make(10, 10, 100, 30));
         add<ios::UILabel>(*inner, CGRect::make(10, 50, 100, 30));
       },
       false, false, {CGRect::make(0, 100, 390, 400), CGRect::make(10, 110, 100, 30)}},
      {"image view's subviews are still walked",
       [](ios::UIWindow& w) {
         auto image = add<ios::UIImageView>(w, CGRect::make(0, 0, 100, 100));
         // The label lies wholly within the image's cover and is still listed, since the walk does
         // not drop rectangles that another one contains.
         add<ios::UILabel>(*image, CGRect::make(10, 10, 20, 10));
       },
       true, true, {CGRect::make(0, 0, 100, 100), CGRect::make(10, 10, 20, 10)}},
      {"text and images off leave only inputs",
       [](ios::UIWindow& w) {
         add<ios::UIImageView>(w, CGRect::make(0, 0, 100, 100));
         add<ios::UILabel>(w, CGRect::make(0, 100, 100, 20));
         // A text view is editable unless told otherwise, so it counts as input and is covered
         // with both switches off.
         add<ios::UITextView>(w, CGRect::make(0, 200, 100, 20));
       },
       false, false, {CGRect::make(0, 200, 100, 20)}},
      {"hidden, transparent and clipped-away views are skipped",
       [](ios::UIWindow& w) {
         add<ios::UITextField>(w, CGRect::make(0, 0, 10, 10))->setHidden(true);
         // An alpha of 0.01 already counts as invisible.
         add<ios::UITextField>(w, CGRect::make(0, 20, 10, 10))->setAlpha(0.01);
         auto clip = add<ios::UIView>(w, CGRect::make(0, 40, 50, 50));
         clip->setClipsToBounds(true);
         // Starts at x 60 in a box 50 wide that clips, so no part of it can be seen and it gets no
         // cover.
         add<ios::UITextField>(*clip, CGRect::make(60, 0, 10, 10));
         // Reaches from 40 to 60 in the 50-point box, so only 10 by 10 points remain visible. With
         // the box at y 40 the cover starts at 40 across and 80 down.
         add<ios::UITextField>(*clip, CGRect::make(40, 40, 20, 20));
       },
       true, true, {CGRect::make(40, 80, 10, 10)}},
      {"a scrolled view moves its content",
       [](ios::UIWindow& w) {
         auto scroll = add<ios::UIView>(w, CGRect::make(0, 100, 390, 300));
         // Scrolling shows up as a shifted bounds origin, which is subtracted: 100 for the view
         // plus 60 for the label minus 50 gives 110.
         scroll->setBoundsOrigin({0, 50});
         add<ios::UILabel>(*scroll, CGRect::make(0, 60, 100, 20));
       },
       true, true, {CGRect::make(0, 110, 100, 20)}},
  };
  for (const auto& c : cases) {
    // A new window for each case, so views built for one cannot show up in the next.
    ios::UIWindow w(CGRect::make(0, 0, 390, 844));
    c.build(w);
    EXPECT_EQ(ReplayMasker::collectMasks(w, c.maskAllText, c.maskAllImages, clock.now()), c.expected) << c.label;
  }
}

// A light area gets a slightly darker cover and a dark area a lighter one: white goes from 1.0 to
// 0.9, black from 0 to 0.14.
TEST_F(ReplayMaskerTest, CoverColoursShiftTowardsTheOpposite) {
  struct Case {
    std::uint8_t shade;
    double cover;
  };
  for (const auto& c : std::vector<Case>{{255, 0.9}, {0, 0.14}}) {
    auto image = solidImage(20, 20, c.shade, c.shade, c.shade);
    ReplayMasker::paintMasks({CGRect::make(0, 0, 20, 20)}, image, 1);
    // The centre is inside the rounded cover whatever the radius.
    const auto* px = &image.bgrx[(10 * 20 + 10) * 4];
    // Only the three colour bytes are checked, not the fourth. The tolerance of 0.01 is about 2.5
    // steps of a byte, which leaves room for rounding 0.9 × 255 = 229.5.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k] / 255.0, c.cover, 0.01) << int(c.shade);
  }
}

TEST_F(ReplayMaskerTest, CoversDoNotColourEachOther) {
  auto image = solidImage(40, 20, 255, 255, 255);
  // The second cover overlaps the first: its colour still comes from white.
  ReplayMasker::paintMasks({CGRect::make(0, 0, 20, 20), CGRect::make(10, 0, 20, 20)}, image, 1);
  // Column 25 lies in the second cover, which spans 10 to 30, but not in the first, which ends at
  // 20. Had the colour been sampled after painting the first, half of the samples would have been
  // 0.9 and not white.
  const auto* px = &image.bgrx[(10 * 40 + 25) * 4];
  EXPECT_NEAR(px[0] / 255.0, 0.9, 0.01);
}

// The radius is the smaller of half the short side and 6 times the scale. At scale 2, a side of 8
// gives 4, while a side of 40 would give 20 and is held at 12; at scale 1 the same rectangle gets
// 6.
TEST_F(ReplayMaskerTest, RadiusIsHalfTheShortSideUpToSixPointsAtScale) {
  EXPECT_DOUBLE_EQ(ReplayMasker::coverRadius(CGRect::make(0, 0, 8, 100), 2), 4);
  EXPECT_DOUBLE_EQ(ReplayMasker::coverRadius(CGRect::make(0, 0, 40, 100), 2), 12);
  EXPECT_DOUBLE_EQ(ReplayMasker::coverRadius(CGRect::make(0, 0, 40, 100), 1), 6);
}

TEST_F(ReplayMaskerTest, AverageColourSamplesTheGridInsideTheBitmap) {
  // Left half red, right half blue, in BGRX.
  auto image = solidImage(16, 8, 0, 0, 255);
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 16; ++x) {
      auto* px = &image.bgrx[(y * 16 + x) * 4];
      // Byte 0 is blue and byte 2 is red, whereas the expected colours below are written red
      // first.
      px[0] = 255;
      px[2] = 0;
    }
  }
  // Samples that fall outside the bitmap are left out rather than counted as black: a rectangle
  // from 8 to 24 on a bitmap 16 wide still averages to pure blue. With no sample left, the result
  // is the grey 0.6.
  struct Case {
    std::string label;
    CGRect rect;
    ReplayMasker::Rgb expected;
  };
  const std::vector<Case> cases{
      {"left half", CGRect::make(0, 0, 8, 8), {1, 0, 0}},
      {"right half", CGRect::make(8, 0, 8, 8), {0, 0, 1}},
      {"one pixel sampled 64 times", CGRect::make(12, 3, 1, 1), {0, 0, 1}},
      {"partly outside: only the inside counts", CGRect::make(8, 0, 16, 8), {0, 0, 1}},
      {"entirely outside", CGRect::make(100, 100, 8, 8), {0.6, 0.6, 0.6}},
  };
  for (const auto& c : cases) {
    const auto rgb = ReplayMasker::averageColor(image, c.rect);
    EXPECT_NEAR(rgb.red, c.expected.red, 1e-9) << c.label;
    EXPECT_NEAR(rgb.green, c.expected.green, 1e-9) << c.label;
    EXPECT_NEAR(rgb.blue, c.expected.blue, 1e-9) << c.label;
  }
  // A 4 by 4 bitmap needs 64 bytes and this one has 3. The answer is the same fallback grey, so
  // the size of the buffer has to be checked before pixels are read.
  const auto grey = ReplayMasker::averageColor(ios::CGImage{4, 4, {1, 2, 3}}, CGRect::make(0, 0, 4, 4));
  EXPECT_DOUBLE_EQ(grey.red, 0.6);
}

TEST_F(ReplayMaskerTest, CoverOutsideTheBitmapPaintsNothing) {
  auto image = solidImage(10, 10, 7, 7, 7);
  const auto before = image.bgrx;
  // The first rectangle starts beyond the 10-pixel bitmap. The second ends exactly at x 0, so it
  // touches the edge without overlapping a pixel.
  ReplayMasker::paintMasks({CGRect::make(20, 20, 5, 5), CGRect::make(-5, 0, 5, 10)}, image, 2);
  EXPECT_EQ(image.bgrx, before);
}

}  // namespace
}  // namespace vorlix::native::testing
