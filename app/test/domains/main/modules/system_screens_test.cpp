// The pages the router shows instead of the app: the error page, the forced
// update and the maintenance screens, with the app's own French texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/error/error_view.hpp"
#include "app/lib/domains/main/modules/maintenance/maintenance_keyword_badge.hpp"
#include "app/lib/domains/main/modules/maintenance/maintenance_view.hpp"
#include "app/lib/domains/main/modules/version/force_update_pointing_hand.hpp"
#include "app/lib/domains/main/modules/version/force_update_screen.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/keyword_chip_badge.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view.hpp"
#include "app/lib/domains/shared/utils/url_util.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "platform/host/url_launcher_host.hpp"
#include "platform/plugins/channel_url_launcher.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/l10n/translation_file_loader.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::system_screens_test {
namespace {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

// Finds images by the path of their source. The cast makes every other kind of widget a plain
// non-match, and the asset is captured by copy because the finder runs after this function has
// returned.
tk::testing::Finder imageOf(const std::string& asset) {
  return find::byWidgetPredicate(
      [asset](const tk::Widget& w) {
        const auto* image = dynamic_cast<const tk::Image*>(&w);
        return image != nullptr && image->source().path == asset;
      },
      "image " + asset);
}

// A French app frame with the app's translation files.
struct SystemScreensTest : ::testing::Test {
  WidgetTester tester;
  std::shared_ptr<tk::Localizations> l10n;

  void SetUp() override {
    const char* translations = std::getenv("QUORVEL_TRANSLATIONS_DIR");
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use l10n
    // while it is still null.
    ASSERT_NE(translations, nullptr) << "QUORVEL_TRANSLATIONS_DIR is set by CTest";
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::TranslationFileLoader>(translations), std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    // The future of init is dropped, so idle is what lets the loading finish. Without it the first
    // page could be built before its texts are there.
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    tester.idle();
  }
  tk::WidgetPtr app(tk::WidgetPtr home) {
    return testing::themedTestApp(tk::ThemeMode::light, tk::LocalizationsScope(l10n, std::move(home)));
  }
  void show(tk::WidgetPtr page) {
    // A fresh tree: a navigator kept across pumps keeps its first page.
    tester.pumpWidget(tk::SizedBox({}));
    // The builder holds its own reference to the page, because the navigator calls it after show
    // has handed it over.
    tester.pumpWidget(app(tk::Navigator({.home = [page](tk::BuildContext&) { return page; }})));
    tester.pump();
  }
};

// ---- Error page

TEST(ErrorViewText, DropsTheQueryOfEveryLocationItNames) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // The cases fix where a query ends: at a space, at a closing quote, or at a '#', which is kept,
  // so "/a?p=1#top" becomes "/a#top". Several locations in one text are each cut. A question mark
  // in ordinary prose belongs to no location and stays.
  const Case cases[] = {
      {"Page not found: /w2a/register/x?pseudo=YQ==&password=hunter2", "Page not found: /w2a/register/x"},
      {"Page not found: /share/42?x=1 after \"/a?b=c\"", "Page not found: /share/42 after \"/a\""},
      {"/a?p=1#top", "/a#top"},
      {"Redirect loop: /x?p=1 -> /y?q=2 -> /x?p=1", "Redirect loop: /x -> /y -> /x"},
      {"What went wrong? Nobody knows?", "What went wrong? Nobody knows?"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorView(c.text).text(), c.shown);
  }
}

TEST_F(SystemScreensTest, TheRoutersErrorPageNamesTheLocationWithoutItsQuery) {
  // Only "/" has a route, so any other location reaches the error builder. The error may be absent
  // from the state, in which case the view gets an empty text.
  auto router = tk::Router::create(
      {.routes = {tk::PathRoute{.path = "/",
                                .builder = [](tk::BuildContext&, const tk::RouterState&) {
                                  return tk::WidgetPtr(tk::Text("home"));
                                }}},
       .errorBuilder = [](tk::BuildContext&, const tk::RouterState& state) {
         return tk::WidgetPtr(ErrorView(state.error.value_or("")));
       }});
  tester.pumpWidget(app(router->view()));
  tester.pumpAndSettle();

  // Opened from a link over the first page: the bar offers the way back.
  (void)router->push("/nowhere/x?pseudo=YQ==&password=hunter2");
  tester.pumpAndSettle();
  const auto header = tester.widget<ClassicHeader>(find::byType<ClassicHeader>());
  EXPECT_EQ(header.options().title, "Erreur");
  EXPECT_TRUE(header.options().showBackButton);
  // The trailing space matters: the header's title is "Erreur" without one, so this matches only
  // the message in the page and the count stays at one.
  EXPECT_THAT(find::byTextContaining("Erreur "), findsOneWidget());
  EXPECT_THAT(find::byTextContaining("/nowhere/x"), findsOneWidget());
  EXPECT_THAT(find::byTextContaining("hunter2"), findsNothing());
  EXPECT_THAT(find::byTextContaining("pseudo"), findsNothing());
  EXPECT_TRUE(tester.tap(find::byIcon(CustomImages::iconArrowBack())));
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText("home"), findsOneWidget());

  // As the only page, nowhere to go back to.
  router->go("/nowhere?password=hunter2");
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.widget<ClassicHeader>(find::byType<ClassicHeader>()).options().showBackButton);
  EXPECT_THAT(find::byTextContaining("hunter2"), findsNothing());
}

// ---- Forced update

struct ForceUpdateScreenTest : SystemScreensTest {
  tk::MessengerBridge bridge;
  std::vector<std::string> opened;
  bool systemOpens = true;
  // The lambda reads systemOpens when a link is opened, not when the host is built, so a test can
  // change the system's answer between taps.
  platform::host::UrlLauncherHost launcherHost{bridge.host(), [this](const std::string& url) {
                                                 opened.push_back(url);
                                                 return systemOpens;
                                               }};
  // Saved while the fixture is being built, before SetUp swaps the launcher.
  UrlUtil::Services previous = UrlUtil::services();

  void SetUp() override {
    SystemScreensTest::SetUp();
    UrlUtil::setServices({.launcher = std::make_shared<platform::plugins::ChannelUrlLauncher>(bridge.app())});
  }
  // The services are shared by the whole process. Putting the old ones back keeps later tests from
  // using a launcher tied to this fixture's bridge, which is destroyed with it.
  void TearDown() override { UrlUtil::setServices(previous); }
};

TEST_F(ForceUpdateScreenTest, ShowsTheBadgeTheTextsAndTheHandAboveItsOnlyButton) {
  show(ForceUpdateScreen("https://apps.quorvel.test/app"));
  const auto& view = tester.widget<GradientClassicView>(find::byType<GradientClassicView>()).options();
  EXPECT_EQ(view.title, "Une nouvelle version t'attend");
  EXPECT_THAT(view.description, ::testing::HasSubstr("Mets l'application à jour"));
  EXPECT_EQ(view.descriptionColor, CustomTokenValues::light().textModerate);
  EXPECT_THAT(find::byText(view.title), findsOneWidget());
  EXPECT_THAT(find::byText("Mettre à jour"), findsOneWidget());
  EXPECT_THAT(find::byType<ClassicButton>(), findsOneWidget());
  EXPECT_THAT(imageOf(CustomImages::badgeNew()), findsOneWidget());
  // The badge widget carries the translation key, while the screen shows "Nouveau". Checking both
  // covers the key that is passed and the text that it gives.
  EXPECT_EQ(tester.widget<KeywordChipBadge>(find::byType<KeywordChipBadge>()).keyword(), "force_update_screen_keyword");
  EXPECT_THAT(find::byText("Nouveau"), findsOneWidget());

  // The hand: 48 by 48, upside down, between the description and the button.
  const auto hand = find::byType<ForceUpdatePointingHand>();
  const auto handImage = find::descendant(hand, imageOf(CustomImages::backhandIndexPointingDown()));
  EXPECT_EQ(tester.sizeOf(handImage), (tk::Size{48, 48}));
  // The search stays inside the hand, so a Transform elsewhere on the page cannot be picked up by
  // mistake.
  EXPECT_DOUBLE_EQ(tester.widget<tk::Transform>(find::descendant(hand, find::byType<tk::Transform>())).options().rotation,
                   ForceUpdatePointingHand::kTurn);
  // Since y grows downward, the hand is above the button when its bottom is less than the button's
  // top, and below the description when its top is greater than the text's bottom.
  EXPECT_LT(tester.rectOf(handImage).bottom(), tester.rectOf(find::byType<ClassicButton>()).top);
  EXPECT_GT(tester.rectOf(handImage).top, tester.rectOf(find::byText(view.description)).bottom());
}

TEST_F(ForceUpdateScreenTest, TheButtonOpensTheStorePageAndAFailureIsOnlyLogged) {
  show(ForceUpdateScreen("https://apps.quorvel.test/app"));
  EXPECT_TRUE(tester.tap(find::byType<ClassicButton>()));
  // The address goes through the channel, so pending work has to run before the list of opened
  // links is read.
  tester.idle();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://apps.quorvel.test/app"}));

  struct Case {
    const char* name;
    std::string storePage;
    bool systemOpens;
  };
  // The two failures have different causes. In the first the system answers false for a good
  // address; in the second the system would accept, so only the empty store page can be the
  // reason.
  const Case failures[] = {
      {"the system refuses", "https://apps.quorvel.test/app", false},
      {"no store page set", "", true},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    systemOpens = c.systemOpens;
    show(ForceUpdateScreen(c.storePage));
    // The capture starts after the page is shown and ends with this pass of the loop, so the line
    // it finds comes from this tap and not from the case before.
    tk::Log::ScopedCapture log;
    EXPECT_TRUE(tester.tap(find::byType<ClassicButton>()));
    tester.idle();
    EXPECT_THAT(log.lines(), ::testing::Contains(::testing::HasSubstr("[ForceUpdate] store page not opened")));
    EXPECT_THAT(find::byType<ForceUpdateScreen>(), findsOneWidget());
  }
}

TEST(ForceUpdateScreenSettings, TheStorePageComesFromTheSetting) {
  const char* before = std::getenv(ForceUpdateScreen::kStorePageSetting);
  // Copied into a string because the pointer from getenv may no longer be valid once setenv or
  // unsetenv has changed the variable.
  const std::string saved = before == nullptr ? "" : before;
  ::setenv(ForceUpdateScreen::kStorePageSetting, "https://apps.quorvel.test/store", 1);
  // Each screen built without an argument reads the setting anew, so the change shows at once. An
  // unset variable gives an empty page address.
  EXPECT_EQ(ForceUpdateScreen().storePage(), "https://apps.quorvel.test/store");
  ::unsetenv(ForceUpdateScreen::kStorePageSetting);
  EXPECT_EQ(ForceUpdateScreen().storePage(), "");
  // Restored only if it was set before, so that a variable that was missing stays missing instead
  // of becoming empty. The checks above do not stop the test when they fail, so this line is still
  // reached.
  if (before != nullptr) ::setenv(ForceUpdateScreen::kStorePageSetting, saved.c_str(), 1);
}

// ---- Maintenance

TEST_F(SystemScreensTest, MaintenanceShowsTheSadCoachTheBadgeAndNoButton) {
  show(MaintenanceView());
  const auto& view = tester.widget<GradientClassicView>(find::byType<GradientClassicView>()).options();
  EXPECT_EQ(view.title, "On revient vite");
  EXPECT_THAT(view.description, ::testing::HasSubstr("maintenance"));
  // The title and description are first read from the view's options and then looked for on
  // screen, so a text that is passed on but not drawn would be noticed.
  EXPECT_THAT(find::byText(view.title), findsOneWidget());
  EXPECT_THAT(find::byText(view.description), findsOneWidget());
  EXPECT_THAT(find::byType<ClassicButton>(), findsNothing());
  EXPECT_THAT(imageOf(CustomImages::coachDaskoSad()), findsOneWidget());
  EXPECT_THAT(imageOf(CustomImages::badgeMaintenance()), findsOneWidget());
  EXPECT_THAT(find::byType<MaintenanceKeywordBadge>(), findsOneWidget());
  EXPECT_EQ(tester.widget<KeywordChipBadge>(find::byType<KeywordChipBadge>()).keyword(), "maintenance_screen_keyword");
  // This matches the whole text, so the description, which also speaks of maintenance, does not
  // count as a second match.
  EXPECT_THAT(find::byText("Maintenance"), findsOneWidget());
}

}  // namespace
}  // namespace quorvel::system_screens_test
