// Banners: the strip's timeline on the fake clock, the manager's overlay
// entries, and the static offline strip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/ui/components/containers/offline_mode_banner.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::banners_test {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

using namespace std::chrono_literals;

// A full-screen page that counts the taps reaching it: the view under a banner.
class TapCountingPage final : public tk::StatefulWidget {
 public:
  explicit TapCountingPage(int* taps) : _taps(taps) {}
  std::shared_ptr<tk::StateBase> createState() const override;
  int* taps() const { return _taps; }

 private:
  // Borrowed, not owned: the counter belongs to the test and has to outlive the pumped page, since
  // the tap handler writes through this pointer.
  int* _taps;
};

class TapCountingPageState final : public tk::State<TapCountingPage> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    // The opaque behaviour makes the whole page count as hit, so a tap that no banner takes raises
    // the counter wherever it lands. The pointer is read from the current widget at tap time, not
    // captured at build.
    return tk::GestureDetector({.onTap = [this] { ++*widget().taps(); }, .behavior = tk::HitTestBehavior::opaque},
                               tk::Box({.color = tk::Color(0xFFDDDDDD)}));
  }
};

// Defined below the state class because `make_shared` needs its complete type.
std::shared_ptr<tk::StateBase> TapCountingPage::createState() const {
  return std::make_shared<TapCountingPageState>();
}

class BannerFixture : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // The page is the home of a Navigator because the banner is inserted into a navigator's overlay.
  // Tests that need another tree pump their own over this one.
  void SetUp() override {
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Navigator({.home = [this](tk::BuildContext&) { return tk::WidgetPtr(TapCountingPage(&taps)); }})));
  }
  // Looks the page up again on each call, so it follows the tree after a test pumps a new one.
  // With two of these pages in the tree, a test has to choose one itself, as the presenter test
  // does with `last()`.
  tk::BuildContext& page() { return tester.state<TapCountingPageState>(find::byType<TapCountingPage>()).context(); }
  const CustomTokenValues& tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // The banner's fade and its vertical shift, in banner heights.
  double opacityOf(const tk::testing::Finder& banner) {
    return tester.widget<tk::Opacity>(find::descendant(banner, find::byType<tk::Opacity>())).options();
  }
  // A fraction of the banner's own height, not pixels: -1 puts it wholly above its place, 0 leaves
  // it at rest. Checks on it hold whatever height the text gives the card.
  double shiftOf(const tk::testing::Finder& banner) {
    return tester.widget<tk::FractionalTranslation>(find::descendant(banner, find::byType<tk::FractionalTranslation>()))
        .options()
        .dy;
  }
  // Starts from the text and climbs to the banner, which tells stacked banners apart where a
  // search by type would match several.
  static tk::testing::Finder bannerWith(const std::string& text) {
    return find::ancestor(find::byText(text), find::byType<CustomBanner>());
  }

  // Declared before the tester, so it is destroyed after it and the page's pointer stays valid
  // while the tree is torn down.
  int taps = 0;
  WidgetTester tester;
};

using CustomBannerTest = BannerFixture;

TEST_P(CustomBannerTest, SlidesInFadesAndLeavesOnTheClock) {
  BannerManager::show(page(), "Saved");
  // Builds the new overlay entry without moving the clock, so the steps below count from the
  // moment of showing.
  tester.pump();
  const auto banner = bannerWith("Saved");
  struct Step {
    tk::Duration at;  // since the banner was shown
    double opacity;
    double shift;
  };
  // In over 300 ms, still until 2 s, out over 300 ms.
  const std::vector<Step> steps{{0ms, 0, -1},     {150ms, 0.5, -0.5}, {300ms, 1, 0},   {2000ms, 1, 0},
                                {2150ms, 0.5, -0.5}, {2300ms, 0, -1}, {3999ms, 0, -1}};
  tk::Duration now{0};
  for (const Step& step : steps) {
    // The table holds absolute times while `pump` takes a span, so the time already passed is
    // taken off: from 2000 ms to 2150 ms it advances 150 ms. That is half of the 300 ms exit,
    // hence opacity 0.5 and shift -0.5.
    tester.pump(step.at - now);
    now = step.at;
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count());
    EXPECT_NEAR(opacityOf(banner), step.opacity, 1e-9);
    EXPECT_NEAR(shiftOf(banner), step.shift, 1e-9);
  }
  // The last step found the banner at 3999 ms, so this single millisecond pins the removal to 4 s.
  // Between 2.3 s and then the entry is invisible but still in the tree.
  tester.pump(4000ms - now);
  EXPECT_THAT(find::byType<CustomBanner>(), findsNothing());
}

TEST_P(CustomBannerTest, LaysOutTheCardBelowTheInsetWithThePillOfItsType) {
  tester.setSafeArea({0, 47, 0, 34});
  // Three runs of 40 letters joined by spaces give the text places to wrap; it has to need more
  // than one line for the height check below.
  const std::string longText(40, 'w');
  BannerManager::show(page(), longText + " " + longText + " " + longText, BannerType::error);
  // Builds the entry; the 300 ms after it finish the slide. Measured earlier, the rectangles would
  // still carry the upward shift, for instance half a card height at 150 ms.
  tester.pump();
  tester.pump(300ms);
  const auto banner = find::byType<CustomBanner>();
  // Tells the boxes apart by their width option: 48 finds the pill, and an empty optional finds
  // the card, which sets a colour but no width. Giving the card a fixed width, or adding another
  // filled box without one, would change what these finders match.
  const auto boxOfWidth = [](std::optional<double> width) {
    return find::byWidgetPredicate(
        [width](const tk::Widget& w) {
          const auto* box = dynamic_cast<const tk::Box*>(&w);
          return box != nullptr && box->options().width == width && box->options().color.has_value();
        },
        "a filled box");
  };
  const auto pill = find::descendant(banner, boxOfWidth(48.0));
  const auto cardBox = find::descendant(banner, boxOfWidth(std::nullopt));
  const tk::Rect pillRect = tester.rectOf(pill);
  EXPECT_DOUBLE_EQ(pillRect.width, 48);
  EXPECT_DOUBLE_EQ(pillRect.height, 38);
  // The card runs under the status bar, its content starts below it.
  const tk::Rect card = tester.rectOf(cardBox);
  EXPECT_DOUBLE_EQ(card.top, 0);
  EXPECT_DOUBLE_EQ(card.width, 390);
  // The row starts below the inset; the pill is centred on the taller text.
  const tk::Rect text = tester.rectOf(find::byTextContaining("www"));
  // 47 of top inset plus 16 of card padding puts the text at 63, while the card itself starts at
  // 0.
  EXPECT_DOUBLE_EQ(text.top, 47 + 16);
  EXPECT_NEAR(pillRect.center().dy, text.center().dy, 1e-9);
  EXPECT_DOUBLE_EQ(text.left - pillRect.right(), 16);
  // A long text wraps beside the pill.
  EXPECT_GT(tester.sizeOf(find::byTextContaining("www")).height, 38.0);
  const auto cardNode = tester.renderNode(cardBox);
  EXPECT_EQ(cardNode.props["color"], tokens().layoutSurfaceWhite.value);
  const auto pillNode = tester.renderNode(pill);
  // The error pill has the same colour in both themes, unlike the card behind it, whose expected
  // value comes from the theme's tokens.
  EXPECT_EQ(pillNode.props["color"], 0xFFEC4726U);
  const auto icon = tester.widget<tk::SvgPicture>(find::descendant(banner, find::byType<tk::SvgPicture>()));
  EXPECT_EQ(icon.asset(), CustomImages::iconClose());
  EXPECT_EQ(icon.options().options.color, tk::Color(0xFFFBFAF8));
}

TEST_P(CustomBannerTest, TypesPickTheirColourAndIcon) {
  struct Case {
    BannerType type;
    tk::Color pill;
    std::string icon;
    tk::Color tint;
  };
  const std::vector<Case> cases{
      {BannerType::success, tk::Color(0xFF7BE894), CustomImages::iconCheck(), tokens().iconNormal},
      {BannerType::error, tk::Color(0xFFEC4726), CustomImages::iconClose(), tk::Color(0xFFFBFAF8)},
      {BannerType::info, tokens().layoutSurfaceModerate, CustomImages::iconInfo(), tokens().iconNormal},
  };
  // The context serves the theme lookup here; no banner is shown, as the mapping from type to look
  // is called directly.
  tk::BuildContext& context = page();
  for (const Case& c : cases) {
    SCOPED_TRACE(enumName(c.type));
    EXPECT_EQ(BannerTypeExtension::getColor(c.type, context), c.pill);
    EXPECT_EQ(BannerTypeExtension::icon(c.type), c.icon);
    EXPECT_EQ(BannerTypeExtension::iconColor(c.type, context), c.tint);
  }
}

TEST_P(CustomBannerTest, TappedDuringItsEntryItTurnsBackBeforeFullOpacity) {
  BannerManager::show(page(), "Saved");
  tester.pump();
  const auto banner = bannerWith("Saved");
  tester.pump(100ms);
  // 100 ms of a 300 ms entry gives an opacity of one third.
  const double atTap = opacityOf(banner);
  EXPECT_NEAR(atTap, 1.0 / 3, 1e-9);
  // Two thirds of the card are still above the screen: tap its visible bottom edge.
  const auto card = find::descendant(banner, find::byType<tk::GestureDetector>());
  EXPECT_TRUE(tester.tap(card, tk::Offset{20, tester.sizeOf(card).height - 4}));
  EXPECT_EQ(taps, 0);
  double highest = atTap;
  // Thirty frames of 10 ms sample the way out, so a short rise after the tap would be caught, not
  // just the end state. `highest` starts at the tap's opacity, which makes any later gain show up
  // in the maximum.
  for (int i = 0; i < 30; ++i) {
    tester.pump(10ms);
    highest = std::max(highest, opacityOf(banner));
  }
  EXPECT_LE(highest, atTap + 1e-9);
  EXPECT_DOUBLE_EQ(opacityOf(banner), 0);
  // The 2 s reverse changes nothing.
  tester.pump(2000ms);
  // The clock now stands at 100 + 300 + 2000 = 2400 ms, past the timed exit but before the removal
  // at 4 s, so the banner can still be found and read.
  EXPECT_DOUBLE_EQ(opacityOf(banner), 0);
}

TEST_P(CustomBannerTest, AfterItsExitTapsReachTheViewUnderIt) {
  BannerManager::show(page(), "Saved");
  tester.pump();
  tester.pump(300ms);
  // Taken while the banner is at rest, since after the exit the text has moved above the screen
  // and its position would no longer lie over the page.
  const tk::Offset spot = tester.positionOf(find::byText("Saved"));
  tester.tapAt(spot);
  EXPECT_EQ(taps, 0) << "the shown banner takes the tap";
  // Reaches 2300 ms, when the exit is over but the entry has 1.7 s left. The tap that follows
  // therefore tests an invisible banner still in the overlay, not an empty one.
  tester.pump(2000ms);
  ASSERT_THAT(find::byType<CustomBanner>(), findsOneWidget());  // out of view, its entry still there
  tester.tapAt(spot);
  EXPECT_EQ(taps, 1);
}

TEST_P(CustomBannerTest, BannersShownOneSecondApartStackNewestOnTop) {
  BannerManager::show(page(), "First");
  tester.pump();
  tester.pump(1000ms);
  BannerManager::show(page(), "Second", BannerType::info);
  tester.pump();
  tester.pump(300ms);
  // At 1300 ms the first banner is still in its resting phase, which lasts until 2 s, and the
  // second has just finished its entry.
  EXPECT_EQ(tester.count(find::byType<CustomBanner>()), 2U);
  EXPECT_DOUBLE_EQ(opacityOf(bannerWith("First")), 1);
  EXPECT_DOUBLE_EQ(opacityOf(bannerWith("Second")), 1);
  // Where both lie, the newest takes the tap.
  tester.tapAt(tester.positionOf(find::byText("First")));
  // Brings the clock to 1600 ms: enough for the tapped banner to leave, yet before the first one's
  // own exit at 2 s. Full opacity on the first thus shows that the tap went to the second alone.
  tester.pump(300ms);
  EXPECT_DOUBLE_EQ(opacityOf(bannerWith("Second")), 0);
  EXPECT_DOUBLE_EQ(opacityOf(bannerWith("First")), 1);
  // Each entry goes four seconds after its own call.
  tester.pump(4000ms - 1600ms);
  EXPECT_THAT(find::byText("First"), findsNothing());
  EXPECT_THAT(find::byText("Second"), findsOneWidget());
  // The second was shown at 1000 ms, so its four seconds end at 5000 ms, one second after the
  // first has gone.
  tester.pump(1000ms);
  EXPECT_THAT(find::byType<CustomBanner>(), findsNothing());
}

TEST_P(CustomBannerTest, BannerGoesAboveDialogsOnTheRootNavigator) {
  // Shown from inside a nested navigator, the banner still lands on the root overlay.
  tester.pumpWidget(nullptr);
  // Nests one navigator in another, with the page in the inner one, so that the nearest navigator
  // and the root are different objects.
  tester.pumpWidget(testing::themedTestApp(
      GetParam(), tk::Navigator({.home = [this](tk::BuildContext&) {
                                   return tk::WidgetPtr(tk::Navigator(
                                       {.home = [this](tk::BuildContext&) { return tk::WidgetPtr(TapCountingPage(&taps)); },
                                        .debugLabel = "inner"}));
                                 }})));
  tk::BuildContext& context = page();
  auto& root = tk::Navigator::of(context, true);
  BannerManager::show(context, "Above");
  tester.pump();
  tester.pump(300ms);
  EXPECT_THAT(find::byText("Above"), findsOneWidget());
  EXPECT_NE(&root, &tk::Navigator::of(context));
  // One navigator above the text means the root's overlay holds it. Had the banner gone into the
  // inner overlay, both navigators would be its ancestors and the count would be 2.
  EXPECT_THAT(find::ancestor(find::byText("Above"), find::byType<tk::Navigator>()), tk::testing::findsNWidgets(1));
}

// The data layer's presenter: only a screen still shown gets its error banner.
class OtherView final : public ViewContext {
 public:
  // Claims to be mounted, so a check of this flag alone would let it through. The error still has
  // to be dropped, because this view is not a `WidgetViewContext` and offers no build context.
  bool mounted() const override { return true; }
};

TEST_P(CustomBannerTest, PresenterShowsErrorsOnlyForMountedScreens) {
  BannerManager banners;
  auto& nav = tk::Navigator::of(page());
  std::unique_ptr<WidgetViewContext> pushed;
  int secondTaps = 0;
  (void)nav.pushRoute(tk::PageRoute::create(
      {.builder = [&](tk::BuildContext&) { return tk::WidgetPtr(TapCountingPage(&secondTaps)); }, .name = "/second"}));
  tester.pumpAndSettle();
  // Made only after the push has settled, as the page's state does not exist before. `last()`
  // picks the pushed page, since the home page below it has the same type.
  pushed = std::make_unique<WidgetViewContext>(
      tester.state<TapCountingPageState>(find::byType<TapCountingPage>().last()));
  ASSERT_TRUE(pushed->mounted());
  nav.pop();
  tester.pumpAndSettle();
  EXPECT_FALSE(pushed->mounted());
  // Once the page is popped the view context outlives its state, and must answer with null instead
  // of a stale context.
  EXPECT_EQ(pushed->context(), nullptr);

  banners.showError(*pushed, "From a closed screen");
  banners.showError(OtherView(), "From no screen at all");
  // Long enough for a banner to be built and slide in, so finding none means that neither call
  // inserted one.
  tester.pump(300ms);
  EXPECT_THAT(find::byType<CustomBanner>(), findsNothing());

  const WidgetViewContext home(tester.state<TapCountingPageState>(find::byType<TapCountingPage>()));
  banners.showError(home, "Failed");
  tester.pump(300ms);
  EXPECT_THAT(find::byText("Failed"), findsOneWidget());
  EXPECT_EQ(tester.widget<CustomBanner>(find::byType<CustomBanner>()).options().type, BannerType::error);
}

TEST_P(CustomBannerTest, WithoutANavigatorTheBannerIsDropped) {
  // Replaces the fixture's tree with one that has no navigator, and so no overlay to insert into.
  // The call has to return quietly instead of throwing.
  tester.pumpWidget(testing::themedTestApp(GetParam(), TapCountingPage(&taps)));
  BannerManager::show(page(), "Nowhere");
  tester.pump(300ms);
  EXPECT_THAT(find::byType<CustomBanner>(), findsNothing());
}

INSTANTIATE_TEST_SUITE_P(Themes, CustomBannerTest, testing::kLightAndDark, testing::themeModeName);

class OfflineModeBannerTest : public ::testing::TestWithParam<tk::ThemeMode> {};

TEST_P(OfflineModeBannerTest, ModesShowTheirGlyphAndText) {
  const auto& tokens = GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  struct Case {
    OfflineBannerMode mode;
    std::string icon;
    std::string text;  // the key, shown as it stands without translations
  };
  for (const Case& c : {Case{OfflineBannerMode::radioOffline, "wifi_off", "offline_mode_banner"},
                        Case{OfflineBannerMode::pendingResync, "sync", "offline_mode_banner_resync"}}) {
    SCOPED_TRACE(c.text);
    // A fresh tester for each mode keeps the strip of the previous case out of the finders.
    WidgetTester tester;
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Column({OfflineModeBanner(c.mode)})));
    const auto& icon = tester.widget<tk::Icon>(find::byType<tk::Icon>());
    EXPECT_EQ(icon.name(), c.icon);
    EXPECT_EQ(icon.options().options.size, 20.0);
    EXPECT_EQ(icon.options().options.color, tokens.textModerate);
    EXPECT_THAT(find::byText(c.text), findsOneWidget());
    // The box around the icon is the strip itself; its colour and its full width of 390 are read
    // from there.
    const auto strip = find::ancestor(find::byType<tk::Icon>(), find::byType<tk::Box>());
    const auto node = tester.renderNode(strip);
    EXPECT_EQ(node.props["color"], tokens.layoutSurfaceWhite.value);
    EXPECT_DOUBLE_EQ(tester.rectOf(strip).width, 390);
    // 10 above the 20 high icon row... the text is taller, so the strip follows it.
    EXPECT_DOUBLE_EQ(tester.rectOf(find::byType<tk::Icon>()).top, 10);
    EXPECT_DOUBLE_EQ(tester.rectOf(find::byType<tk::Icon>()).left, 16);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, OfflineModeBannerTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::banners_test
