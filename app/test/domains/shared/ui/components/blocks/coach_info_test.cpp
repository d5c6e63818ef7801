// The coach bubble over the real user manager and the scripted profile
// backend, and the coach picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/components/blocks/coach_circle_picture.hpp"
#include "app/lib/domains/shared/ui/components/blocks/coach_info.hpp"
#include "app/lib/domains/shared/ui/components/buttons/small_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/scripted_profile_backend.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::coach_info_test {

namespace find = tk::find;
using ::testing::ElementsAre;

// Each test runs once per theme mode, with a new tester and backend. Members are destroyed in
// reverse order, so the backend goes before the tester whose loop it uses.
class CoachInfoTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  tk::testing::WidgetTester tester;
  // Made after the tester, so that its work runs on the tester's loop.
  testing::ScriptedProfileBackend backend{std::nullopt};

  // Puts the widget under a scope that provides the user manager, inside the themed app for the
  // current parameter. A test may call this repeatedly; each call pumps a new tree in place of the
  // last.
  void show(tk::WidgetPtr widget, const std::shared_ptr<UserManager>& users) {
    tester.pumpWidget(tk::ProviderScope({tk::Provide<UserManager>::value(users)},
                                        testing::themedTestApp(GetParam(), tk::Column({}, {std::move(widget)}))));
  }
  // Uses the fixture's own manager, which no test here loads, so the bubble is shown without a
  // profile.
  void show(tk::WidgetPtr widget) { show(std::move(widget), backend.manager); }
  std::string shownPicture() const {
    return tester.widget<CoachCirclePicture>(find::byType<CoachCirclePicture>()).options().image;
  }
  // Every portrait shown, in tree order.
  std::vector<std::string> shownPictures() const {
    std::vector<std::string> images;
    for (const auto* element : tester.findAll(find::byType<CoachCirclePicture>())) {
      // Casting to a reference throws on a widget of another type, where a pointer cast would give
      // null to be dereferenced.
      images.push_back(dynamic_cast<const CoachCirclePicture&>(element->widget()).options().image);
    }
    return images;
  }
  // Gives the expected colours for the theme under test, so the same assertion holds in light and
  // dark.
  const CustomTokenValues& tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
};

TEST_P(CoachInfoTest, ShowsIlkeWithoutAProfile) {
  // Guards the premise: with a profile present, ilke could come from that profile instead of the
  // fallback.
  ASSERT_FALSE(backend.manager->userProfile());
  show(CoachInfo({.text = "Prends ta feuille bien à plat"}));
  EXPECT_EQ(shownPicture(), picture(Coach::ilke));
  show(CoachInfo({.text = "Bravo", .useMulticolorPicture = true}));
  EXPECT_EQ(shownPicture(), circleMulticolor(Coach::ilke));
}

// Shows two bubbles before any profile exists, loads one, and expects both portraits to follow it
// in the same tree. The second bubble covers the bottom location and the multicolour picture.
TEST_P(CoachInfoTest, ShowsTheLoadedProfilesPersonaOnceItArrives) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> coachRef;  // of the profile row; none: no row
    Coach shown;
  };
  // A reference naming no persona gives ilke here, not the profile's own
  // fallback (velina).
  const std::vector<Case> cases{
      {"no profile row", std::nullopt, Coach::ilke},
      {"ilke", refNumber(Coach::ilke), Coach::ilke},
      {"velina", refNumber(Coach::velina), Coach::velina},
      {"reference 0", 0, Coach::ilke},
      {"reference 9", 9, Coach::ilke},
  };
  // Only the velina row expects a portrait that changes on loading. The other four check that an
  // absent row, ilke's own number or an unknown number leaves ilke in place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new backend for each row starts with no profile, which the first expectation below relies
    // on.
    testing::ScriptedProfileBackend users(c.coachRef);
    show(tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                    {CoachInfo({.text = "Une astuce"}),
                     CoachInfo({.text = "Bravo", .bubbleLocation = BubbleLocation::bottom, .useMulticolorPicture = true})}),
         users.manager);
    // Before the launch load there is no profile yet.
    EXPECT_THAT(shownPictures(), ElementsAre(picture(Coach::ilke), circleMulticolor(Coach::ilke)));
    // A fatal assertion inside load would only return from load itself. This wrapper stops the
    // test as well, before it judges a tree whose load failed.
    ASSERT_NO_FATAL_FAILURE(users.load(tester.loop()));
    // The tree is pumped again but not shown again, so a new portrait can only come from the
    // mounted bubbles reacting to the manager.
    tester.pump();
    EXPECT_THAT(shownPictures(), ElementsAre(picture(c.shown), circleMulticolor(c.shown)));
  }
}

TEST_P(CoachInfoTest, ARightBubbleHasAButtonOnlyWithBothTextAndAction) {
  struct Case {
    std::optional<std::string> text;
    bool action;
    bool button;
  };
  // Text with an action gives a button; dropping either one removes it. The row with neither is
  // not listed.
  for (const Case& c : {Case{"Voir", true, true}, Case{"Voir", false, false}, Case{std::nullopt, true, false}}) {
    SCOPED_TRACE(std::string(c.text ? "text" : "no text") + (c.action ? ", action" : ", no action"));
    int taps = 0;
    show(CoachInfo({.text = "Une astuce",
                    .isExpanded = true,
                    .buttonText = c.text,
                    .onButtonTap = c.action ? tk::VoidCallback([&taps] { ++taps; }) : nullptr}));
    // Fatal, so that the tap below is not tried on a button that isn't there.
    ASSERT_EQ(tester.any(find::byType<SmallButton>()), c.button);
    if (c.button) {
      tester.tap(find::byText("Voir"));
      EXPECT_EQ(taps, 1);
    }
  }
}

// Reads the options and style handed to the text widget, not its layout. The font size compared is
// therefore the starting size, before any shrinking towards 8.
TEST_P(CoachInfoTest, ARightBubblesTextTakesTwoLinesShrinkingDownToEight) {
  const std::string longText(400, 'a');
  // The empty optional checks the default, S_medium, and L_bold checks that a given size replaces
  // it.
  for (const auto size : {std::optional<BodyFontSizeHelper>(), std::optional(BodyFontSizeHelper::L_bold)}) {
    show(CoachInfo({.text = longText, .textSize = size, .secondaryText = "Plus bas"}));
    const auto& text = tester.widget<tk::Text>(find::byText(longText));
    EXPECT_EQ(text.options().maxLines, 2);
    // The two lines below dereference this optional, so its absence has to end the test here.
    ASSERT_TRUE(text.options().autoShrink);
    EXPECT_EQ(text.options().autoShrink->minFontSize, 8);
    EXPECT_EQ(text.options().autoShrink->stepGranularity, 1);
    EXPECT_EQ(text.style().color, tokens().textModerate);
    EXPECT_EQ(text.style().fontSize, bodyFontSize(size.value_or(BodyFontSizeHelper::S_medium)));
    EXPECT_EQ(tester.widget<tk::Text>(find::byText("Plus bas")).options().maxLines, 2);
  }
}

// A secondary text turns the main text into a centred title with insets of 32. Without one the
// insets are 16 and the text takes a body size: M_bold, centred, by default, or M_regular, aligned
// to the start, when asked for.
TEST_P(CoachInfoTest, ABottomBubblesInsetsAndMainTextFollowTheSecondaryTextAndSize) {
  struct Case {
    const char* name;
    std::optional<BodyFontSizeHelper> size;
    std::optional<std::string> secondary;
    double insets;
    double fontSize;
    tk::TextAlign align;
    // True expects layoutSurfaceInvert as the text colour, false expects textModerate.
    bool invertColour;
    std::optional<double> lineHeight;  // checked when set
  };
  const std::vector<Case> cases{
      {"with secondary text: a title", std::nullopt, "Ensuite ?", 32, titleFontSize(TitleFontSizeHelper::level3_extrabold),
       tk::TextAlign::center, true, std::nullopt},
      {"default size", std::nullopt, std::nullopt, 16, bodyFontSize(BodyFontSizeHelper::M_bold), tk::TextAlign::center,
       false, std::nullopt},
      {"M_regular", BodyFontSizeHelper::M_regular, std::nullopt, 16, bodyFontSize(BodyFontSizeHelper::M_regular),
       tk::TextAlign::start, true, 1.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(CoachInfo({.text = "Bienvenue",
                    .textSize = c.size,
                    .secondaryText = c.secondary,
                    .bubbleLocation = BubbleLocation::bottom,
                    .pictureSize = 80}));
    // Other boxes may enclose the text, so the bubble is recognised as the ancestor that has a
    // shadow.
    const auto bubble = find::ancestor(find::byText("Bienvenue"), find::byWidgetPredicate(
                                                                       [](const tk::Widget& w) {
                                                                         const auto* box = dynamic_cast<const tk::Box*>(&w);
                                                                         return box && !box->options().shadows.empty();
                                                                       },
                                                                       "the bubble"));
    EXPECT_EQ(tester.widget<tk::Box>(bubble).options().padding, tk::EdgeInsets::all(c.insets));
    const auto& text = tester.widget<tk::Text>(find::byText("Bienvenue"));
    EXPECT_EQ(text.style().fontSize, c.fontSize);
    EXPECT_EQ(text.options().textAlign, c.align);
    EXPECT_EQ(text.style().color, c.invertColour ? tokens().layoutSurfaceInvert : tokens().textModerate);
    // Only the M_regular row sets a line height, 1.4; the other rows leave it unchecked.
    if (c.lineHeight) EXPECT_EQ(text.style().height, c.lineHeight);
    // Centred text may sit further in than the inset, so only the start-aligned row can measure
    // it: the text begins 16 to the right of the bubble's edge.
    if (c.align == tk::TextAlign::start) {
      // Start-aligned against the bubble's inner edge.
      EXPECT_DOUBLE_EQ(tester.rectOf(find::byText("Bienvenue")).left - tester.rectOf(bubble).left, c.insets);
    }
  }
}

// The ring takes its width from both sides of the image, not from the space around it: 80 - 2 * 4
// leaves an image of 72. Without a gradient there is no ring, although ringWidth is still 4, and
// the image fills the full 80.
TEST_P(CoachInfoTest, APictureWithAGradientHasARingAroundASmallerImage) {
  const tk::LinearGradient ring{.colors = {tk::Color(0xFFCBB4FF), tk::Color(0xFFC1A6FF)}};
  struct Case {
    std::optional<tk::LinearGradient> gradient;
    double image;
  };
  for (const Case& c : {Case{ring, 72}, Case{std::nullopt, 80}}) {
    SCOPED_TRACE(c.gradient ? "gradient" : "plain");
    show(CoachCirclePicture({.image = picture(Coach::dasko),
                             .size = 80,
                             .backgroundColor = tk::Color(0xFFE9E0FF),
                             .gradient = c.gradient,
                             .ringWidth = 4}));
    // Matches the box that carries the image, so a box drawn for the ring is not measured by
    // mistake.
    const auto imageBox = find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* box = dynamic_cast<const tk::Box*>(&w);
          return box && box->options().image;
        },
        "the picture");
    const auto outer = find::ancestor(imageBox, find::byType<CoachCirclePicture>());
    // The outer size is 80 in both rows, so adding a gradient doesn't shift the surrounding
    // layout.
    EXPECT_EQ(tester.sizeOf(outer), (tk::Size{80, 80}));
    EXPECT_EQ(tester.sizeOf(imageBox), (tk::Size{c.image, c.image}));
    // Checks that the image is centred: (80 - 72) / 2 = 4 from the left with the ring, and 0
    // without it.
    EXPECT_DOUBLE_EQ(tester.rectOf(imageBox).left - tester.rectOf(outer).left, (80 - c.image) / 2);
    EXPECT_EQ(tester.widget<tk::Box>(imageBox).options().shape, tk::BoxShape::circle);
  }
}

// Without this line the TEST_P bodies would have no parameters to run with. Here plain testing
// means the app's own test support, which is why GoogleTest's names are written with a leading ::.
INSTANTIATE_TEST_SUITE_P(Themes, CoachInfoTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::coach_info_test
