/*
 * Drives the replay reporter against a real widget tree, with a clock that the tests move by hand.
 * The fixture plays the SDK's side: it answers requests for rules and records the masks and frames
 * it is sent. The tests that start the reporter show a view first, then move the clock and let the
 * loop go idle before they look at the records. Others call the mask walk directly, without any
 * timing.
 */
#include "packages/vorlix_analytics/src/replay_reporter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/paint/raster_image.hpp"
#include "toolkit/testing/finders.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/widgets.hpp"

namespace vorlix {
namespace {

using namespace std::chrono_literals;
using tk::testing::WidgetTester;

constexpr ReplayMaskRules kAll{.maskAllText = true, .maskAllImages = true, .captureFrames = false};
// Turns off both kinds of masking; editable text fields are still masked under these rules.
constexpr ReplayMaskRules kNone{.maskAllText = false, .maskAllImages = false, .captureFrames = false};

tk::WidgetPtr image(double w, double h) {
  return tk::Box({.width = w, .height = h, .image = tk::DecorationImage{.asset = "assets/a.png"}});
}
tk::WidgetPtr text(double w, double h, std::string value = "hello") {
  return tk::SizedBox({.width = w, .height = h}, tk::Text(std::move(value)));
}
// Children keep their own sizes and stack down from the top left corner, so expected rectangles
// follow from adding heights: a 50x50 image below a 100x20 text is (0, 20, 50, 70).
tk::WidgetPtr topLeft(tk::WidgetList children) {
  return tk::Align({.alignment = tk::Alignment::topLeft()},
                   tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                              std::move(children)));
}

// A node whose walk fails.
struct BrokenOptions {
  friend bool operator==(const BrokenOptions&, const BrokenOptions&) = default;
};
// Throws when the mask walk asks whether its child is painted, so it needs a child to have any
// effect.
class Broken final : public tk::Primitive<Broken, BrokenOptions> {
 public:
  explicit Broken(tk::WidgetPtr child) : Primitive(BrokenOptions{}, std::move(child)) {}
  std::string_view kind() const override { return "broken"; }
  bool paintsChild(const tk::RenderObjectElement&, const tk::RenderObjectElement&) const override {
    throw std::runtime_error("no walk here");
  }
};

// Edges, not sizes: left, top, right, bottom, in the flat order a ReplayMaskList uses.
std::vector<double> rect(double l, double t, double r, double b) { return {l, t, r, b}; }
std::vector<double> join(std::initializer_list<std::vector<double>> rects) {
  std::vector<double> out;
  for (const auto& r : rects) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// The callbacks given to `reporter` use the fields above it, and its binding belongs to `tester`.
// Declared last, it is destroyed first, which keeps the rule that the binding outlives it.
struct ReplayReporterTest : ::testing::Test {
  struct Sent {
    std::chrono::milliseconds at;
    ReplayMaskList rects;
  };

  // Outlives the views that use it.
  tk::ScrollController scrolledBy30{30};
  WidgetTester tester;
  std::optional<ReplayMaskRules> rules = kAll;
  // When set, the rules source returns this completer's future instead of `rules`, so a test
  // decides when the answer arrives.
  std::optional<tk::Completer<std::optional<ReplayMaskRules>>> heldRules;
  std::vector<Sent> masks;
  std::vector<ReplayFrame> frames;
  bool failMasks = false;
  ReplayMaskReporter reporter{
      [this] {
        if (heldRules) return heldRules->future();
        return tk::Future<std::optional<ReplayMaskRules>>::value(rules);
      },
      [this](ReplayMaskList rects) {
        // Recorded before the failure is decided, so a send that fails also counts in `masks`.
        masks.push_back({now(), std::move(rects)});
        if (failMasks) return tk::Future<void>::error(std::runtime_error("channel closed"));
        return tk::Future<void>::value();
      },
      [this](ReplayFrame frame) {
        frames.push_back(std::move(frame));
        return tk::Future<void>::value();
      }};

  std::chrono::milliseconds now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(tester.clock().monotonic());
  }
  void show(tk::WidgetPtr widget) { tester.pumpWidget(std::move(widget)); }
  // Going idle lets the first request for rules and the first collection finish, so tests can
  // check `masks` right after this call.
  void start() {
    reporter.start(&tester.binding());
    tester.idle();
  }
  void advance(tk::Duration by) {
    tester.clock().advance(by);
    tester.idle();
  }
  // Walks the current tree with the given rules, past the reporter and its 250 ms gap.
  ReplayMaskList collect(const ReplayMaskRules& with) {
    auto* view = tester.binding().rootElement()->renderObject();
    return flattenMaskRects(collectMaskRects(*view, tester.binding().metrics().size, with));
  }
  // The index counts nodes of that kind depth first, parents before children. One that does not
  // exist throws from at() and fails the test.
  std::vector<double> rectOfKind(std::string_view kind, int index = 0) {
    std::vector<tk::RenderObjectElement*> found;
    std::function<void(tk::RenderObjectElement&)> visit = [&](tk::RenderObjectElement& node) {
      if (node.kind() == kind) found.push_back(&node);
      node.forEachRenderChild(visit);
    };
    visit(*tester.binding().rootElement()->renderObject());
    const auto r = found.at(static_cast<std::size_t>(index))->rectInView();
    return rect(r.left, r.top, r.right(), r.bottom());
  }
};

TEST_F(ReplayReporterTest, TheRulesDecideWhatIsMaskedAndEditableFieldsAlwaysAre) {
  show(topLeft({text(100, 20), image(50, 50), tk::SizedBox({.width = 200, .height = 48}, tk::TextField({})),
                tk::SizedBox({.width = 200, .height = 48}, tk::TextField({.readOnly = true}))}));
  // The fields' rectangles are read from the laid-out tree, since a field's own box need not be
  // written out by hand. The read-only one is expected just where text is masked, the editable one
  // in all four cases.
  const auto editable = rectOfKind("textField", 0);
  const auto readOnly = rectOfKind("textField", 1);
  struct Case {
    ReplayMaskRules rules;
    std::vector<double> expected;
  };
  for (const auto& c : {
           Case{kAll, join({rect(0, 0, 100, 20), rect(0, 20, 50, 70), editable, readOnly})},
           Case{kNone, editable},
           Case{{.maskAllText = false, .maskAllImages = true}, join({rect(0, 20, 50, 70), editable})},
           Case{{.maskAllText = true, .maskAllImages = false}, join({rect(0, 0, 100, 20), editable, readOnly})},
       }) {
    EXPECT_EQ(collect(c.rules), c.expected) << c.rules.maskAllText << c.rules.maskAllImages;
  }
}

TEST_F(ReplayReporterTest, TheWalkFollowsClipsTransformsAndOnlyPaintedChildren) {
  // The list is 100 high and scrolled by 30, so its third item spans 90 to 150 and is cut at 100.
  // Below it the offstage image takes no room, the stack shows only its second child (100 to 120),
  // and the doubled 15x15 image covers 30x30 from 120 to 150.
  show(topLeft({
      tk::SizedBox({.width = 390, .height = 100},
                   tk::ListView({.controller = &scrolledBy30, .itemExtent = 60.0, .cacheExtent = 200},
                                {image(390, 60), image(390, 60), image(390, 60), image(390, 60)})),
      tk::Offstage(true, image(40, 40)),
      tk::IndexedStack(1, {image(10, 10), image(20, 20)}),
      tk::Transform({.scaleX = 2, .scaleY = 2, .origin = tk::Alignment::topLeft()}, image(15, 15)),
  }));
  // Scrolled by 30: the first item shows its lower half, the second whole;
  // the third shows 10 px; the fourth is built in the cache extent, not shown.
  EXPECT_EQ(collect(kAll), join({rect(0, 0, 390, 30), rect(0, 30, 390, 90), rect(0, 90, 390, 100),
                                 rect(0, 100, 20, 120), rect(0, 120, 30, 150)}));
}

TEST_F(ReplayReporterTest, AFailedWalkMasksTheWholeView) {
  show(topLeft({text(100, 20), Broken(image(10, 10))}));
  start();
  ASSERT_EQ(masks.size(), 1U);
  // The tester's view is 390x844. The text visited before the failure is not sent as a partial
  // list.
  EXPECT_EQ(masks[0].rects, rect(0, 0, 390, 844));
}

TEST_F(ReplayReporterTest, MasksFollowFramesAtMostEvery250msAndTheRulesRefresh) {
  show(topLeft({text(100, 20)}));
  start();
  ASSERT_EQ(masks.size(), 1U);
  EXPECT_EQ(masks[0].at, 0ms);
  EXPECT_EQ(masks[0].rects, rect(0, 0, 100, 20));

  // A frame 100 ms later waits for the 250 ms mark; unchanged, it sends nothing.
  advance(100ms);
  tester.pump();
  // Reaches the 250 ms mark, where the frame drawn at 100 ms is collected.
  advance(150ms);
  EXPECT_EQ(masks.size(), 1U);

  // A change drawn right after that collection waits 250 ms for the next one.
  show(topLeft({text(120, 20)}));
  // The new view is drawn at 250 ms, just after a collection, so the next may run at 500 ms:
  // nothing at 499, the change at 500.
  advance(249ms);
  EXPECT_EQ(masks.size(), 1U);
  advance(1ms);
  ASSERT_EQ(masks.size(), 2U);
  EXPECT_EQ(masks[1].at, 500ms);
  EXPECT_EQ(masks[1].rects, rect(0, 0, 120, 20));

  // The refresh at 1 s sends the unchanged list again.
  advance(500ms);
  ASSERT_EQ(masks.size(), 3U);
  EXPECT_EQ(masks[2].at, 1000ms);
  EXPECT_EQ(masks[2].rects, masks[1].rects);
}

TEST_F(ReplayReporterTest, AFailedSendIsRepeatedAtTheNextCollection) {
  show(topLeft({text(100, 20)}));
  failMasks = true;
  start();
  // Cleared after start(), so only the first send fails.
  failMasks = false;
  ASSERT_EQ(masks.size(), 1U);
  // Past the 250 ms gap but before the refresh at 1 s. The list has not changed either, so the
  // failure is the one reason left to send it again.
  advance(300ms);
  tester.pump();
  // Runs the work that is due without moving the clock.
  advance(0ms);
  ASSERT_EQ(masks.size(), 2U);
  EXPECT_EQ(masks[1].rects, masks[0].rects);
}

TEST_F(ReplayReporterTest, WithoutRulesNothingIsSentAndTheNextSecondAsksAgain) {
  rules.reset();
  show(topLeft({text(100, 20)}));
  start();
  tester.pump();
  advance(500ms);
  EXPECT_TRUE(masks.empty());
  rules = kNone;
  // The second request for rules comes at 1000 ms. The new rules mask nothing in this view, and
  // the empty list is sent all the same, as the first one under rules.
  advance(500ms);
  ASSERT_EQ(masks.size(), 1U);
  EXPECT_TRUE(masks[0].rects.empty());
}

// A pixel ratio of 3 is capped at 2, so 390x844 becomes 780x1688; a ratio of 1 is kept and not
// scaled up.
TEST_F(ReplayReporterTest, FramesAreTheViewAtAtMostTwoPixelsPerUnitOncePerSecond) {
  struct Case {
    double ratio;
    int width;
    int height;
  };
  for (const auto& c : {Case{3, 780, 1688}, Case{1, 390, 844}, Case{2, 780, 1688}}) {
    auto metrics = tester.binding().metrics();
    metrics.devicePixelRatio = c.ratio;
    tester.setMetrics(metrics);
    show(topLeft({text(100, 20)}));
    rules = ReplayMaskRules{.captureFrames = true};
    // The reporter lives through all three rounds and start() takes effect in the first alone, so
    // the list is emptied for each round to count its own frame.
    frames.clear();
    start();
    advance(1s);
    ASSERT_EQ(frames.size(), 1U) << c.ratio;
    EXPECT_EQ(frames[0].width, c.width);
    EXPECT_EQ(frames[0].height, c.height);
    EXPECT_EQ(frames[0].rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    EXPECT_EQ(frames[0].rects, rect(0, 0, 100, 20));
  }
  EXPECT_EQ(5'266'560U, 780U * 1688U * 4U);
}

TEST_F(ReplayReporterTest, NoFrameWhileTheAppIsNotResumedOrFramesAreNotAsked) {
  show(topLeft({text(100, 20)}));
  rules = kAll;  // captureFrames false
  start();
  advance(1s);
  EXPECT_TRUE(frames.empty());
  // Takes effect at the next refresh. From here on the app's state is what holds the frames back.
  rules = ReplayMaskRules{.captureFrames = true};
  for (const auto state : {tk::AppLifecycleState::inactive, tk::AppLifecycleState::hidden, tk::AppLifecycleState::paused}) {
    tester.setLifecycleState(state);
    advance(1s);
    EXPECT_TRUE(frames.empty()) << tk::toString(state);
  }
  tester.setLifecycleState(tk::AppLifecycleState::resumed);
  advance(1s);
  EXPECT_EQ(frames.size(), 1U);
}

TEST_F(ReplayReporterTest, OneFrameInFlightAndNoneOnceTheRulesAreGone) {
  std::vector<tk::Completer<tk::RasterImage>> rasters;
  // Replaces the raster with futures that stay open until the test completes them, to hold a frame
  // in flight. Set before start(), so no capture uses the default.
  reporter.setRasterizer([&](const tk::DisplayList&, double) {
    rasters.emplace_back();
    return rasters.back().future();
  });
  show(topLeft({text(100, 20)}));
  rules = ReplayMaskRules{.captureFrames = true};
  start();
  advance(1s);
  ASSERT_EQ(rasters.size(), 1U);
  advance(1s);
  EXPECT_EQ(rasters.size(), 1U);  // the first is still in flight
  rasters[0].complete(tk::RasterImage(2, 2, 0xFF112233));
  tester.idle();
  ASSERT_EQ(frames.size(), 1U);
  // The pixel 0xFF112233 is alpha FF, red 11, green 22, blue 33; it is sent as 11 22 33 FF, four
  // times for the 2x2 picture.
  EXPECT_EQ(frames[0].rgba, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0xFF, 0x11, 0x22, 0x33, 0xFF, 0x11, 0x22,
                                                       0x33, 0xFF, 0x11, 0x22, 0x33, 0xFF}));

  // The next refresh waits for its answer while the next capture starts on the
  // rules still held; they are gone before the picture is ready.
  heldRules.emplace();
  advance(1s);
  ASSERT_EQ(rasters.size(), 2U);
  // Must come before the second raster completes: the test is about rules that vanish between the
  // start of a capture and its picture.
  heldRules->complete(std::nullopt);
  tester.idle();
  rasters[1].complete(tk::RasterImage(2, 2, 0xFF000000));
  tester.idle();
  // Still the one from before: the finished second picture is dropped, not sent.
  EXPECT_EQ(frames.size(), 1U);
}

}  // namespace
}  // namespace vorlix
