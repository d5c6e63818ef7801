/*
 * Hosts small widget trees in a window and checks the views that come out of a layout: their
 * classes, frames, order, image contents and reuse. `host` does the setup and the first layout; a
 * test then reads the subviews, or sets another root and lays out again. `Probe` counts how often
 * representable views are made and updated, which tells a reused view from a new one. The tester
 * supplies the host's binding, which must still be current after a hosted build fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/cg_drawing_view.hpp"
#include "platform/uikit/image_layer_view.hpp"
#include "platform/uikit/ui_hosting_controller.hpp"
#include "platform/uikit/ui_view_representable.hpp"
#include "platform/uikit/ui_window.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace ios {
namespace {

// Leaves the two values between `top` and `width` unset, so position and size come from the
// arguments alone: `at(10, 5, 200, 40, ...)` is expected at {{10, 5}, {200, 40}}.
tk::WidgetPtr at(double left, double top, double width, double height, tk::WidgetPtr child) {
  return tk::Positioned({left, top, std::nullopt, std::nullopt, width, height}, std::move(child));
}

// `data` may stay null even with the status `loaded`; the tests use that for an image whose pixels
// are not at hand.
tk::WidgetPtr rawImage(tk::ImageStatus status, std::shared_ptr<const tk::ImageData> data = nullptr) {
  return tk::RawImage({{tk::ImageSourceKind::file, "/photo.png"}, {}, status, std::move(data)}, nullptr, {});
}

// A representable whose views count how often they were made and updated.
struct Probe {
  // Shared counters, because the callbacks capture copies of the pointers: every node made from
  // one probe adds to the same totals, whatever its kind.
  std::shared_ptr<int> made = std::make_shared<int>(0);
  std::shared_ptr<int> updates = std::make_shared<int>(0);

  tk::WidgetPtr node(std::string kind = "probe", tk::WidgetPtr child = nullptr) const {
    return UIViewRepresentable(
        std::move(kind),
        [made = made] {
          ++*made;
          return std::make_shared<UIView>();
        },
        [updates = updates](UIView&) { ++*updates; }, std::move(child));
  }
};

// The part of a subview the tests compare. Equality lets a whole list be checked at once, order
// included.
struct Shown {
  std::string className;
  CGRect frame;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::vector<Shown> shown(const UIView& view) {
  std::vector<Shown> result;
  for (const auto& sub : view.subviews()) result.push_back({sub->className(), sub->frame()});
  return result;
}

// GoogleTest finds this by argument-dependent lookup and uses it to print a failed comparison
// readably, so it has to stay in the namespace of `Shown`.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.className << " (" << s.frame.origin.x << ", " << s.frame.origin.y << ", " << s.frame.size.width << " x "
      << s.frame.size.height << ")";
}

class HostingControllerTest : public ::testing::Test {
 protected:
  // The host's binding stays current around the hosting view's own frames.
  tk::testing::WidgetTester tester;
  // Declared after `tester`, so the fixture lets go of the window while the binding still exists.
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect{{0, 0}, {390, 844}});

  // The controller is gone when this returns; the returned pointer keeps the view alive. The frame
  // is set before the layout because the tree is laid out within it, and the layout is run by hand
  // so that the subviews are there on return.
  std::shared_ptr<UIHostingView> host(tk::WidgetPtr tree, CGRect frame = {{0, 0}, {300, 200}}) {
    UIHostingController controller(std::move(tree));
    controller.view()->setFrame(frame);
    window->addSubview(controller.view());
    controller.view()->layoutSubviews();
    return controller.view();
  }
};

TEST_F(HostingControllerTest, ShowsTextsLoadedImagesAndRepresentablesAtTheirFrames) {
  Probe probe;
  auto view = host(tk::Stack({
      at(10, 5, 200, 40, tk::Text("Hello")),
      at(20, 50, 64, 32, rawImage(tk::ImageStatus::loaded)),
      at(100, 50, 30, 30, rawImage(tk::ImageStatus::loading)),
      at(0, 100, 120, 60, probe.node("probe", tk::Text("Under"))),
      // Laid out but not painted: nothing of it shows.
      at(0, 170, 50, 20, tk::IndexedStack(0, {tk::SizedBox({}), tk::Text("Offstage")})),
  }));

  // Five children give four views. The loading image and the offstage text give none, while the
  // representable gives two at the same frame: the drawing of its child text and, above it, its
  // own view.
  EXPECT_EQ(shown(*view), (std::vector<Shown>{
                              {"SwiftUI.CGDrawingView", {{10, 5}, {200, 40}}},
                              {"SwiftUI.ImageLayerView", {{20, 50}, {64, 32}}},
                              {"SwiftUI.CGDrawingView", {{0, 100}, {120, 60}}},
                              // Over the content it stands for.
                              {"UIView", {{0, 100}, {120, 60}}},
                          }));
  EXPECT_EQ(dynamic_cast<const CGDrawingView&>(*view->subviews()[0]).text, "Hello");
  EXPECT_EQ(*probe.made, 1);
  EXPECT_EQ(*probe.updates, 1);
  EXPECT_EQ(view->className(), "SwiftUI._UIHostingView");
  EXPECT_FALSE(view->lastLayoutError());
}

TEST_F(HostingControllerTest, ImageContentsAreTheDecodedPixelsElseABlankOfTheBoxAtTheScreenScale) {
  // At scale 2 the blank for 10.5 x 5 points is 21 x 10 pixels. The half point matters: rounding
  // to whole points before scaling would give an even width. The decoded image keeps its own 2 x 1
  // pixels whatever the scale.
  window->setScreenScale(2);
  auto data = std::make_shared<tk::ImageData>();
  data->pixelWidth = 2;
  data->pixelHeight = 1;
  data->argb = {0xFF102030, 0xFFA0B0C0};
  auto view = host(tk::Stack({
      at(0, 0, 10, 5, rawImage(tk::ImageStatus::loaded, data)),
      at(0, 10, 10.5, 5, rawImage(tk::ImageStatus::loaded)),
  }));

  ASSERT_EQ(view->subviews().size(), 2u);
  const auto& decoded = view->subviews()[0]->layerContents();
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 2);
  EXPECT_EQ(decoded->height, 1);
  // Each ARGB number is stored lowest byte first: 0xFF102030 becomes 30, 20, 10, FF, that is blue,
  // green, red and the byte `CGImage` ignores.
  EXPECT_EQ(decoded->bgrx, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0xFF, 0xC0, 0xB0, 0xA0, 0xFF}));
  const auto& blank = view->subviews()[1]->layerContents();
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->isValid());
  EXPECT_EQ(blank->width, 21);
  EXPECT_EQ(blank->height, 10);
}

TEST_F(HostingControllerTest, RelayoutKeepsRepresentableViewsOfTheSameKindAndTheViewsOfOthers) {
  Probe probe;
  auto view = host(tk::Stack({at(0, 0, 50, 50, probe.node())}));
  // Added straight to the hosting view and not through the tree, so a relayout must neither remove
  // it nor count it as its own.
  auto other = std::make_shared<UIView>(CGRect{{1, 1}, {2, 2}});
  view->addSubview(other);
  // A copy of the shared pointer, which keeps the view alive after the hosting view drops it, so
  // the later checks look at a live object.
  const auto first = view->subviews()[0];

  // The probe moves from first to second child and gets a new frame, yet keeps its view: `made`
  // stays at 1 while `updates` goes from 1 to 2.
  view->setRootView(tk::Stack({at(5, 5, 60, 40, tk::Text("New")), at(10, 60, 20, 20, probe.node())}));
  view->layoutSubviews();
  ASSERT_EQ(view->subviews().size(), 3u);
  EXPECT_EQ(view->subviews()[0], other) << "views of other code stay, below";
  EXPECT_EQ(view->subviews()[2], first);
  EXPECT_EQ(first->frame(), (CGRect{{10, 60}, {20, 20}}));
  EXPECT_EQ(*probe.made, 1);
  EXPECT_EQ(*probe.updates, 2);

  // Another kind at that place gets a view of its own.
  view->setRootView(tk::Stack({at(0, 0, 50, 50, probe.node("other"))}));
  view->layoutSubviews();
  // Both kinds come from one probe, so the new view raises the same counter to 2.
  EXPECT_EQ(*probe.made, 2);
  EXPECT_NE(view->subviews().back(), first);
  EXPECT_EQ(first->superview(), nullptr);
}

// Fails during the build, not when the tree is put together, so the exception arises inside the
// hosting view's own work.
struct Throwing final : tk::StatelessWidget {
  tk::WidgetPtr build(tk::BuildContext&) const override { throw std::runtime_error("no build"); }
};

TEST_F(HostingControllerTest, AFailedBuildIsKeptNotThrownAndTheHostBindingStaysCurrent) {
  // Remembered before hosting, to show that the same binding is current again even though the
  // build threw.
  auto* hostBinding = &tester.binding();
  auto view = host(tk::Stack({at(0, 0, 40, 20, tk::Text("Fine")), at(0, 30, 40, 20, Throwing())}));
  EXPECT_TRUE(view->lastLayoutError());
  EXPECT_EQ(&tk::WidgetsBinding::instance(), hostBinding);
  // The text beside the failing widget is still shown, so one failure doesn't empty the view.
  ASSERT_FALSE(view->subviews().empty());
  EXPECT_EQ(view->subviews()[0]->className(), "SwiftUI.CGDrawingView");
}

}  // namespace
}  // namespace ios
