// The full-page announcement layout and its coach header.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view.hpp"
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view_header.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/scripted_profile_backend.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::gradient_classic_view_test {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

// Together with the width of 390 used below, this is the surface the expected positions are worked
// out from. The horizontal centre is 390 / 2 = 195.
constexpr double kScreenHeight = 844;

// Matches by widget type and asset path. The lambda copies the path, so the finder doesn't depend
// on the caller's string staying alive.
tk::testing::Finder imageOf(const std::string& asset) {
  return find::byWidgetPredicate(
      [asset](const tk::Widget& w) {
        const auto* image = dynamic_cast<const tk::Image*>(&w);
        return image != nullptr && image->source().path == asset;
      },
      "image " + asset);
}

tk::testing::Finder anyImage() { return find::byType<tk::Image>(); }

// Returns a new value at each call, so a test can change its options without touching another's.
// The expected positions below rest on these numbers: 24 at the sides, 32 above the title and 12
// above the button area.
GradientClassicViewOptions maintenance() {
  return {.title = "We'll be back soon",
          .description = "The app is being improved. Come back in a few minutes.",
          .buttonText = "Retry",
          .image = CustomImages::badgeMaintenance(),
          .imageOffset = 20,
          .coachPicture = CustomImages::coachOrvo(),
          .coachWidth = 120,
          .coachHeight = 160,
          .descriptionSize = BodyFontSizeHelper::M_regular,
          .horizontalPadding = 24,
          .topPadding = 32,
          .buttonTopGap = 12};
}

class GradientViewLook : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // Takes the colours straight from the value tables, with no build context, so the expectation
  // doesn't pass through the theme lookup that the view depends on.
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // Uses the same mode parameter as tokens(), which keeps the pumped theme and the expected
  // colours in step.
  void pump(WidgetTester& tester, tk::WidgetPtr view) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), std::move(view)));
  }
};

TEST_P(GradientViewLook, TitleDescriptionAndButtonKeepTheirPlaces) {
  const auto t = tokens();
  WidgetTester tester;
  int presses = 0;
  auto options = maintenance();
  // Captures the counter by reference, so presses has to outlive any tap handled by the tree.
  options.onPressed = [&presses] { ++presses; };
  pump(tester, GradientClassicView(options));

  EXPECT_EQ(tester.renderNode(find::byType<GradientClassicView>()).props["color"], t.layoutNormal.value);
  const auto title = tester.rectOf(find::byText(options.title));
  // The title starts the top padding of 32 below the header band, not below the top of the screen.
  EXPECT_DOUBLE_EQ(title.top, GradientClassicViewHeader::kBandHeight + 32);
  EXPECT_DOUBLE_EQ(title.center().dx, 195);
  // Only a lower bound, because a centred text may be narrower than the room between the side
  // paddings.
  EXPECT_GE(title.left, 24);
  auto titleStyle = tester.renderNode(find::byText(options.title)).props["style"];
  EXPECT_EQ(titleStyle["size"], 34);
  EXPECT_EQ(titleStyle["weight"], 700);
  EXPECT_EQ(titleStyle["height"], 1.2);
  EXPECT_EQ(titleStyle["color"], t.layoutSurfaceInvert.value);

  // The description sits at the bottom of the free space, just above the button area.
  const auto button = tester.rectOf(find::byType<ClassicButton>());
  const auto description = tester.rectOf(find::byText(options.description));
  // With no widget above the button, the gap of 12 lies directly between description and button.
  EXPECT_DOUBLE_EQ(button.top - description.bottom(), 12);
  EXPECT_DOUBLE_EQ(button.bottom(), kScreenHeight - GradientClassicView::kBottomPadding);
  EXPECT_DOUBLE_EQ(button.left, 24);
  // The button fills the width between the side paddings: 390 - 2 * 24 = 342.
  EXPECT_DOUBLE_EQ(button.width, 390 - 48);
  auto descriptionStyle = tester.renderNode(find::byText(options.description)).props["style"];
  EXPECT_EQ(descriptionStyle["height"], 1.4);
  EXPECT_EQ(descriptionStyle["color"], t.layoutSurfaceInvert.value);
  EXPECT_EQ(tester.renderNode(find::byText(options.description)).props["textAlign"], "center");
  EXPECT_DOUBLE_EQ(description.center().dx, 195);
  EXPECT_GE(description.left, 24);

  tester.tap(find::byType<ClassicButton>());
  // Lets whatever the tap started come to rest before the presses are counted.
  tester.pumpAndSettle();
  EXPECT_EQ(presses, 1);
}

TEST_P(GradientViewLook, BottomAreaShowsOnlyWithAButtonText) {
  struct Case {
    std::string name;
    std::string buttonText;
    bool compact;
    std::optional<double> buttonHeight;  // none: no bottom area
  };
  // The last row has no height, which marks the case where the whole bottom area must be absent.
  const std::vector<Case> cases{
      {"default button", "Update", false, 59},
      {"compact button", "Update", true, GradientClassicView::kCompactButtonHeight},
      {"empty text", "", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    auto options = maintenance();
    options.buttonText = c.buttonText;
    options.compactButton = c.compact;
    // Given in every case, also with an empty button text, to show that this widget disappears
    // along with the button.
    options.aboveButton = tk::keyed(tk::ValueKey("above"), tk::SizedBox({.height = 30}));
    pump(tester, GradientClassicView(options));
    const auto description = tester.rectOf(find::byText(options.description));
    if (!c.buttonHeight) {
      EXPECT_THAT(find::byType<ClassicButton>(), findsNothing());
      EXPECT_THAT(find::byKey(tk::ValueKey("above")), findsNothing());
      // Without the bottom area the description moves down to the bottom padding, and the gap of
      // 12 goes too.
      EXPECT_DOUBLE_EQ(description.bottom(), kScreenHeight - GradientClassicView::kBottomPadding);
      // The checks below look up the button and the widget above it, and neither exists in this
      // case.
      continue;
    }
    const auto button = tester.rectOf(find::byType<ClassicButton>());
    const auto above = tester.rectOf(find::byKey(tk::ValueKey("above")));
    EXPECT_DOUBLE_EQ(button.height, *c.buttonHeight);
    // The gap of 12 now lies above the extra widget, and a fixed 16 separates that from the
    // button. Description to button is then 12 + 30 + 16 = 58.
    EXPECT_DOUBLE_EQ(button.top - above.bottom(), 16);
    EXPECT_DOUBLE_EQ(above.top - description.bottom(), 12);
    const auto& given = tester.widget<ClassicButton>(find::byType<ClassicButton>()).options();
    EXPECT_EQ(given.type, ClassicButtonType::primary);
    EXPECT_EQ(given.text, "Update");
    // A compact button gets explicit colours and no border. The default one gets no background
    // colour from the view, so the choice is left to the button.
    if (c.compact) {
      EXPECT_EQ(given.backgroundColor, tokens().layoutSurfaceInvert);
      EXPECT_EQ(given.textColor, tokens().layoutOverlay);
      EXPECT_EQ(given.borderWidth, 0);
    } else {
      EXPECT_EQ(given.backgroundColor, std::nullopt);
      EXPECT_EQ(given.borderWidth, 1);
    }
  }
}

TEST_P(GradientViewLook, HeaderStandsCoachAndPictureOnTheBandsLowerEdge) {
  struct Case {
    std::string name;
    bool headerChild;
    double imageOffset;
  };
  // A positive offset moves the picture down and a negative one up. The second row also replaces
  // the picture with a widget of the header's own.
  const std::vector<Case> cases{{"picture shifted down", false, 20}, {"own header view shifted up", true, -10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    GradientClassicViewHeaderOptions options{.image = CustomImages::badgeMaintenance(),
                                             .imageOffset = c.imageOffset,
                                             .coachPicture = CustomImages::coachOrvo(),
                                             .coachWidth = 120,
                                             .coachHeight = 160};
    if (c.headerChild) options.headerChild = tk::keyed(tk::ValueKey("child"), tk::SizedBox({80, 40}));
    // Pumped in a Column, without the full view around it, so that the band's own height can be
    // measured.
    pump(tester, tk::Column({GradientClassicViewHeader(options)}));

    const auto band = tester.rectOf(find::byType<GradientClassicViewHeader>());
    EXPECT_EQ(band, (tk::Rect{0, 0, 390, GradientClassicViewHeader::kBandHeight}));
    auto fill = tester.renderNode(find::descendant(find::byType<GradientClassicViewHeader>(), find::byType<tk::Box>()));
    EXPECT_EQ(fill.props["image"]["asset"], CustomImages::patternGradient());
    EXPECT_EQ(fill.props["image"]["fit"], "cover");

    const auto coach = tester.rectOf(imageOf(CustomImages::coachOrvo()));
    EXPECT_EQ((tk::Size{coach.width, coach.height}), (tk::Size{120, 160}));
    // The coach hangs below the band by a fixed drop, and imageOffset has no part in it: the same
    // value holds for offsets 20 and -10.
    EXPECT_DOUBLE_EQ(coach.bottom(), band.bottom() + GradientClassicViewHeader::kCoachDrop);
    EXPECT_DOUBLE_EQ(coach.center().dx, 195);

    if (c.headerChild) {
      // A header child takes the place of the picture, so the image given in the options must not
      // appear as well.
      EXPECT_THAT(imageOf(CustomImages::badgeMaintenance()), findsNothing());
      const auto child = tester.rectOf(find::byKey(tk::ValueKey("child")));
      // The child's lower edge is measured from the band's lower edge, so the offset of -10 ends
      // it 10 above that edge.
      EXPECT_DOUBLE_EQ(child.bottom(), band.bottom() + c.imageOffset);
      EXPECT_DOUBLE_EQ(child.center().dx, 195);
    } else {
      EXPECT_THAT(imageOf(CustomImages::badgeMaintenance()), findsOneWidget());
    }
    // The picture is drawn in front of the coach.
    const auto images = tester.findAll(anyImage());
    // Must stop the test when nothing is found, because front() on an empty list is undefined.
    ASSERT_FALSE(images.empty());
    // Images are expected in tree order, and the earlier one is painted first, so the coach coming
    // first means it lies behind. With a header child the coach is the only image and the check
    // holds just the same.
    EXPECT_EQ(dynamic_cast<const tk::Image&>(images.front()->widget()).source().path, CustomImages::coachOrvo());
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, GradientViewLook, testing::kLightAndDark, testing::themeModeName);

// Follows the portrait through two stages: the first frame, before any profile is loaded, and the
// frame after the load. A header that read the profile only once would keep the first portrait and
// fail the rows whose persona differs from it.
TEST(GradientClassicViewHeaderCoach, PortraitFollowsTheProfilesPersona) {
  struct Case {
    std::string name;
    std::optional<std::string> given;
    bool withManager;
    std::optional<std::int64_t> coachRef;  // of the profile row; none: no profile
    std::string shown;
  };
  // Reference 3 gives Ilke and 1 gives Velina, while 9 names no persona and ends at Velina too.
  // That is not the same as having no profile, which gives Dasko. The first row has a profile with
  // reference 3, yet the given picture stays.
  const std::vector<Case> cases{
      {"given picture wins", CustomImages::coachOrvo(), true, 3, CustomImages::coachOrvo()},
      {"profile of ilke", std::nullopt, true, 3, CustomImages::coachIlke()},
      {"profile of velina", std::nullopt, true, 1, CustomImages::coachVelina()},
      {"profile naming no persona falls back as the profile does", std::nullopt, true, 9,
       CustomImages::coachVelina()},
      {"no profile", std::nullopt, true, std::nullopt, CustomImages::coachDasko()},
      {"no user manager at all", std::nullopt, false, std::nullopt, CustomImages::coachDasko()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    // Made after the tester, so that its work runs on the tester's loop.
    testing::ScriptedProfileBackend backend(c.coachRef);
    auto header = GradientClassicViewHeader({.image = CustomImages::badgeMaintenance(),
                                             .coachPicture = c.given,
                                             .coachWidth = 120,
                                             .coachHeight = 160});
    // Both branches are converted to WidgetPtr because the conditional operator needs a common
    // type. Without the manager the header stands alone, so its lookup has to cope with finding no
    // provider.
    tk::WidgetPtr tree = c.withManager
                             ? tk::WidgetPtr(tk::ProviderScope({tk::Provide<UserManager>::value(backend.manager)}, header))
                             : tk::WidgetPtr(header);
    tester.pumpWidget(testing::themedTestApp(tk::ThemeMode::light, tree));
    // Before the launch load there is no profile yet.
    EXPECT_THAT(imageOf(c.given.value_or(CustomImages::coachDasko())), findsOneWidget());
    // A fatal failure inside load would only return from load itself. The wrapper ends this test
    // as well, so the portrait isn't judged on a half-loaded profile.
    if (c.withManager) ASSERT_NO_FATAL_FAILURE(backend.load(tester.loop()));
    // The loaded profile shows in the tree only after another frame.
    tester.pump();
    EXPECT_THAT(imageOf(c.shown), findsOneWidget());
    // Two images in total prove that the new portrait replaced the first one instead of being
    // added beside it.
    EXPECT_EQ(tester.count(anyImage()), 2U);  // the coach and the picture
  }
}

}  // namespace quorvel::gradient_classic_view_test
