/*
 * Checks where the router ends for a given app state and location, and which screens stand there.
 * A table covers the redirect rules: each case arranges its state, opens the app at a location,
 * then compares the final location and the stored family code. The other tests lead one router
 * through changes of app state, web-to-app and shared sheet links, a failing code store, extras of
 * the wrong type and a change of role. They let the router settle before they look at it, since a
 * redirect can finish later than the call that starts it.
 */
#include "app/lib/domains/shared/navigation/navigation_router.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/lib/domains/shared/enums/folder_creation_origin.hpp"
#include "app/test/domains/shared/navigation/navigation_router_fixture.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::AppStateCase;

// A case that leaves out pendingCode expects that no family code was stored, not that the code
// goes unchecked.
struct RedirectCase {
  std::string name;
  AppStateCase state;
  std::string location;
  std::string expected;
  std::optional<std::string> pendingCode = std::nullopt;
};

// kNew differs from kLaunching only in being initialized, so the same link can be tried on both:
// "/family/ab12cd" ends on "/start" for one and on "/onboarding" for the other.
const AppStateCase kLaunching{.initialized = false, .onboarding = false, .role = std::nullopt};
const AppStateCase kStudent{};
const AppStateCase kParent{.role = AccountRole::parent};
const AppStateCase kNew{.onboarding = false, .role = std::nullopt};

class RedirectTableTest : public testing::NavigationRouterFixture,
                          public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTableTest, EndsOnTheExpectedLocation) {
  const auto& c = GetParam();
  arrange(c.state);
  open(c.location);
  EXPECT_EQ(router->location(), c.expected);
  // These three outcomes have their screen checked as well. For "/nowhere" the location alone
  // would say little, since the router keeps it unchanged and shows the error page there.
  if (c.expected == "/maintenance") EXPECT_THAT(screens(), ElementsAre("MaintenanceView"));
  if (c.expected == "/forceUpdate") EXPECT_THAT(screens(), ElementsAre("ForceUpdateScreen"));
  if (c.expected == "/nowhere") EXPECT_THAT(screens(), ElementsAre("ErrorView"));
  EXPECT_EQ(prefs->getString(PendingInviteCodePreference::kKey), c.pendingCode);
}

// Takes the state by value, so the change is made to a copy and the shared constants keep their
// values for the other cases.
AppStateCase with(AppStateCase s, const std::function<void(AppStateCase&)>& change) {
  change(s);
  return s;
}

// A code of six characters is stored in upper case, "ab12cd" as "AB12CD", while onboarding is
// still to go; five or seven characters store nothing. An onboarded account stays on the family
// link and stores nothing either. Maintenance wins over a forced version, and a forced version of
// "x" holds nobody back. The case names become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Locations, RedirectTableTest,
    ::testing::Values(
        RedirectCase{"rootGoesToSheets", kStudent, "/", "/sheets"},
        RedirectCase{"rootGoesToSheetsThenStart", kLaunching, "/", "/start"},
        RedirectCase{"maintenanceWinsOverForcedUpdate",
                     with(kStudent, [](auto& s) { s.maintenance = true, s.forcedVersion = "9"; }), "/sheets",
                     "/maintenance"},
        RedirectCase{"maintenanceAtStart", with(kLaunching, [](auto& s) { s.maintenance = true; }), "/start",
                     "/maintenance"},
        RedirectCase{"forcedVersionTwo", with(kStudent, [](auto& s) { s.forcedVersion = "2"; }), "/sheets",
                     "/forceUpdate"},
        RedirectCase{"forcedVersionNotANumber", with(kStudent, [](auto& s) { s.forcedVersion = "x"; }), "/sheets",
                     "/sheets"},
        RedirectCase{"sheetLinkBeforeLaunch", kLaunching, "/sheets/sheet", "/start"},
        RedirectCase{"familyCodeOfSixBeforeOnboarding", kLaunching, "/family/ab12cd", "/start", "AB12CD"},
        RedirectCase{"familyCodeOfFive", kLaunching, "/family/ab12c", "/start"},
        RedirectCase{"familyCodeOfSeven", kLaunching, "/family/ab12cde", "/start"},
        RedirectCase{"familyCodeOfSixOnboardingToGo", kNew, "/family/ab12cd", "/onboarding", "AB12CD"},
        RedirectCase{"familyCodeOfSixAfterOnboarding", kStudent, "/family/ab12cd", "/family/ab12cd"},
        RedirectCase{"familyCodeOfFiveAfterOnboarding", kStudent, "/family/ab12c", "/family/ab12c"},
        RedirectCase{"familyCodeForAParent", kParent, "/family/ab12cd", "/family/ab12cd"},
        RedirectCase{"parentAtSheets", kParent, "/sheets", "/parent"},
        RedirectCase{"parentAtStudentSettings", kParent, "/profile/settings", "/parent/settings"},
        RedirectCase{"parentAtAStudentSetting", kParent, "/profile/settings/settingsEmail",
                     "/profile/settings/settingsEmail"},
        RedirectCase{"studentAtParent", kStudent, "/parent", "/sheets"},
        RedirectCase{"studentAtParentSettings", kStudent, "/parent/settings", "/sheets"},
        RedirectCase{"home", kStudent, "/home", "/sheets"},
        RedirectCase{"homeWithSlash", kStudent, "/home/", "/sheets"},
        RedirectCase{"community", kStudent, "/community/x", "/sheets"},
        RedirectCase{"studyPlanCreationStays", kStudent, "/home/studyPlanCreation", "/home/studyPlanCreation"},
        RedirectCase{"startOnceInitialized", kStudent, "/start", "/sheets"},
        RedirectCase{"onboardingOnceOnboarded", kStudent, "/onboarding", "/sheets"},
        RedirectCase{"onboardingToGo", kNew, "/sheets", "/onboarding"},
        RedirectCase{"unknownLocationIsAnError", kStudent, "/nowhere", "/nowhere"}),
    [](const auto& info) { return info.param.name; });

using NavigationRouterTest = testing::NavigationRouterFixture;

// No navigation call is made after open: the changes of app state alone move the router.
// Initializing leads to "/onboarding" because kLaunching is not onboarded, and setting that flag
// leads on to "/sheets", although nobody is signed in.
TEST_F(NavigationRouterTest, TheRedirectRunsAgainAtEachAppStateNotification) {
  arrange(kLaunching);
  open();
  EXPECT_EQ(router->location(), "/start");
  EXPECT_THAT(screens(), ElementsAre("StartView"));

  app->setInitialized(true);
  settle();
  EXPECT_EQ(router->location(), "/onboarding");
  app->setOnboarding(true);
  settle();
  EXPECT_EQ(router->location(), "/sheets");
  EXPECT_THAT(screens(), ElementsAre("MainScreen", "SheetsView"));
}

// The student starts out onboarded, so the false flag shows that the link itself turned onboarding
// back on. The recorded calls are cleared before the second half, so that its true can only come
// from the registration id.
TEST_F(NavigationRouterTest, AWebToAppLinkOnALaunchedAppShowsTheSignUpScreens) {
  arrange(kStudent);
  open("/w2a/register/ABC");
  EXPECT_EQ(router->location(), "/onboarding");
  EXPECT_FALSE(app->onboarding());
  EXPECT_THAT(onboarding->calls, Contains(true));

  // A registration id held by the app state asks for them too.
  onboarding->calls.clear();
  app->setWebToAppSessionId("w2a-1");
  router->go("/sheets");
  settle();
  EXPECT_EQ(router->location(), "/onboarding");
  EXPECT_THAT(onboarding->calls, Contains(true));
}

// "abc" is no number and 99999999999999999999 does not fit in 64 bits, so both leave the id empty;
// 42 is handed over. The order matters, as the empty checks must come before an id has been set.
TEST_F(NavigationRouterTest, ASharedSheetLinkHandsOnlyAWholeNumberToTheSheetsTab) {
  arrange(kStudent);
  open("/share/abc");
  EXPECT_EQ(router->location(), "/sheets");
  EXPECT_EQ(app->sheetReceivedToFetchId(), std::nullopt);
  router->go("/share/99999999999999999999");
  settle();
  EXPECT_EQ(app->sheetReceivedToFetchId(), std::nullopt);
  router->go("/share/42");
  settle();
  EXPECT_EQ(router->location(), "/sheets");
  EXPECT_EQ(app->sheetReceivedToFetchId(), 42);
}

// Reports the failure through the returned future and does not throw from the call itself, so the
// router meets it only when it handles the future's result.
struct FailingInvites final : PendingInviteCodeStore {
  tk::Future<void> savePendingCode(std::string) override {
    return tk::Future<void>::error(std::make_exception_ptr(std::runtime_error("disk full")));
  }
};

// The store is swapped before open, which passes it to the router, and the code has six characters
// so that a save is attempted. The log capture must also be in place before open, since the save
// fails while the router settles.
TEST_F(NavigationRouterTest, AFailingFamilyCodeSaveIsLoggedAndTheRulesGoOn) {
  invites = std::make_shared<FailingInvites>();
  arrange(kLaunching);
  tk::Log::ScopedCapture console;
  open("/family/ab12cd");
  EXPECT_EQ(router->location(), "/start");
  EXPECT_THAT(console.lines(), Contains(HasSubstr("pending family code not saved: disk full")));
}

TEST_F(NavigationRouterTest, AWrongExtraEndsOnTheErrorPageAndTheRightOneOnTheScreen) {
  arrange(kStudent);
  open();
  // The extra is an int where the screen wants a FolderCreationOrigin, so the error page is shown
  // in its place.
  router->push("/sheets/sheetsFolderCreation", std::any(3)).ignore();
  settle();
  EXPECT_THAT(screens(), Contains("ErrorView"));
  router->pop();
  settle();
  router->pushNamed("sheetsFolderCreation", std::any(FolderCreationOrigin{})).ignore();
  settle();
  EXPECT_EQ(screens().back(), "SheetsFolderCreationView");
  // A missing map entry is as wrong as a wrong type.
  router->push("/sheets/sheetQuizzes/sheetQuizzesGenerate", std::any(tk::ExtraMap{{"quizNumber", std::string("3")}})).ignore();
  settle();
  EXPECT_EQ(screens().back(), "ErrorView");
  // With the number held as std::int64_t the screen opens; the text "3" above was not converted.
  router->push("/sheets/sheetQuizzes/sheetQuizzesGenerate",
               std::any(tk::ExtraMap{{"quizNumber", std::any(std::int64_t{3})}}))
      .ignore();
  settle();
  EXPECT_EQ(screens().back(), "SheetQuizzesGenerateView");
}

TEST_F(NavigationRouterTest, TheTabShellFollowsWhetherTheAccountIsAParent) {
  arrange(kParent);
  open("/profile/settings/settingsEmail");
  EXPECT_EQ(router->location(), "/profile/settings/settingsEmail");
  // The tab page below the settings, shown without the tab shell.
  EXPECT_THAT(screens(true), Contains("ProfileView"));
  EXPECT_THAT(screens(true), Not(Contains("MainScreen")));
  EXPECT_EQ(screens().back(), "ProfileSettingsEmailView");

  // The next profile answer is built from this state, so the same session turns from parent to
  // student without a new sign-in. The shell then appears around the open page while the location
  // stays as it was.
  state.role = AccountRole::student;
  await(users->fetchUserProfile());
  tester.pumpAndSettle();
  EXPECT_THAT(screens(true), Contains("MainScreen"));
  EXPECT_EQ(router->location(), "/profile/settings/settingsEmail");
  // Two pages lie above the tab: the first pop leaves the email setting, the second the settings,
  // and "/profile" remains.
  router->pop();
  router->pop();
  settle();
  EXPECT_EQ(router->location(), "/profile");
  EXPECT_THAT(screens(), ElementsAre("MainScreen", "ProfileView"));
}

}  // namespace
}  // namespace quorvel
