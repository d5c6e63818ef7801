// A device taking its profile back after its account was lost, and a sign-in
// to an account without a profile, against the local backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/test/support/local_backend_fixture.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "platform/signin/recording_apple_sign_in.hpp"
#include "platform/signin/recording_google_sign_in.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace quorvel {
namespace {

// Checks who owns a profile row, and what the device then shows, after a session or an account is
// lost or a sign-in fails. Each test sets up devices against one backend, disturbs the stored
// session, the server's accounts or the signed-in user, and lets the managers settle it. Some
// relaunch the device, which replaces its client and managers while its preferences and launch
// cache stay. Results are read from the managers and, where ownership matters, straight from the
// backend's table.
constexpr const char* kRelinkSessionKey = "supabase.auth.session";

// Keeps every value passed to setInitialized in call order, so a test can compare the whole
// history and not just the last state.
struct RelinkLaunchState final : AppLaunchState {
  std::vector<bool> initialized;
  void setOnboarding(bool) override {}
  void setInitialized(bool value) override { initialized.push_back(value); }
};

struct RelinkNoAds final : AdsEventTracker {
  void trackEvent(AdsTrackingEvent) override {}
};

// Fills the launcher slot of the folders manager. The tests call createFolder directly, so no
// sheet has to open.
struct RelinkNoFolderSheet final : FolderBottomsheetLauncher {
  void show(Request) override {}
  void closeCurrentScreen() override {}
};

class AccountRelinkLocalBackendTest : public testing::LocalBackendFixture<> {
 protected:
  // One device: its storage survives relaunches; the client and the managers
  // are made anew at each launch.
  struct Device {
    // The cache's initializer reads prefs, and members are initialized in declaration order, so
    // prefs has to stay declared before cache.
    std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
    std::shared_ptr<OfflineLaunchCache> cache = std::make_shared<OfflineLaunchCache>(prefs);
    std::shared_ptr<RelinkLaunchState> launchState = std::make_shared<RelinkLaunchState>();
    // From here down the pointers are null until launch() fills them, and each further launch()
    // replaces them.
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<SupabaseAuthService> authService;
    std::shared_ptr<UserManager> users;
    std::shared_ptr<AuthManager> auth;
    std::shared_ptr<ReviewSheetsManager> sheets;
    std::shared_ptr<ReviewSheetFoldersManager> folders;

    // Needs a signed-in user, as currentUser() is dereferenced unchecked. The answer follows the
    // current session, so tests copy it into a string before they relaunch or sign in again.
    [[nodiscard]] std::string userId() const { return client->auth().currentUser()->id; }
  };

  // The client is made first because the service, the managers and the repository are all built on
  // it. Launching does not sign anyone in: with the session key removed, a launched device has no
  // session until a test or a manager makes one.
  void launch(Device& d) {
    d.client = makeClient(d.prefs);
    d.authService = SupabaseAuthService::create({.client = d.client,
                                                 .apple = std::make_shared<platform::signin::RecordingAppleSignIn>(),
                                                 .google = std::make_shared<platform::signin::RecordingGoogleSignIn>(),
                                                 .googleSettings = {"app-client-id", "server-client-id"}});
    d.users = UserManager::create({.userRepository = std::make_shared<UserRepository>(d.client),
                                   .authService = d.authService,
                                   .client = d.client,
                                   .preferences = d.prefs,
                                   .offlineCache = d.cache});
    // The launch state belongs to the device and is passed in again here, so its recorded history
    // runs on across relaunches.
    d.auth = AuthManager::create({.appState = d.launchState,
                                  .userManager = d.users,
                                  .authService = d.authService,
                                  .client = d.client,
                                  .preferences = d.prefs,
                                  .adsTracking = std::make_shared<RelinkNoAds>()});
    auto repository =
        std::make_shared<ReviewSheetsRepositoryImpl>(std::make_shared<ReviewSheetsDataSourceImpl>(d.client));
    d.sheets = ReviewSheetsManager::create({.client = d.client,
                                            .updateReviewSheet = std::make_shared<UpdateReviewSheet>(repository),
                                            .launchSheetsReminders = std::make_shared<testing::RecordingReminders>(),
                                            .appManager = std::make_shared<testing::FixedTargetLanguage>(),
                                            .cache = d.cache,
                                            .preferences = d.prefs,
                                            .navigator = std::make_shared<testing::RecordingNavigator>(),
                                            .banners = std::make_shared<testing::RecordingBanners>()});
    d.folders = ReviewSheetFoldersManager::create(
        {.client = d.client, .offlineCache = d.cache, .folderBottomsheet = std::make_shared<RelinkNoFolderSheet>()});
  }

  // What the start view loads once the profile is there.
  void loadSheetsAndFolders(Device& d) {
    // Both fetches are awaited, so the lists that sheetNames and folderNames read afterwards come
    // from finished calls.
    await(d.sheets->fetchSheets());
    await(d.folders->fetchFolders());
  }

  // An anonymous device that went through onboarding and made one folder with one sheet.
  Device onboardedDevice() {
    Device d;
    launch(d);
    // The order matters: the profile needs a signed-in account, and the sheet needs the id of the
    // folder made before it. The checks are EXPECT because gtest's ASSERT macros return without a
    // value and cannot be used in a function that returns a Device.
    EXPECT_TRUE(await(d.auth->signUpAnonymously()));
    EXPECT_TRUE(await(d.users->createUserProfile({.firstName = "Inès", .lang = "fr", .learningTimeGoal = 20})));
    auto folder = await(d.folders->createFolder("Maths", "evian", "book"));
    EXPECT_TRUE(folder);
    EXPECT_TRUE(await(d.sheets->createSheet(folder->id(), "Fractions", SheetSize::medium)));
    loadSheetsAndFolders(d);
    return d;
  }

  // Names come out in the manager's order with nothing filtered, so comparing with {"Fractions"}
  // also fails on an extra or duplicated sheet.
  static std::vector<std::string> sheetNames(const Device& d) {
    std::vector<std::string> out;
    for (const auto& sheet : d.sheets->sheets()) out.push_back(sheet.name());
    return out;
  }
  static std::vector<std::string> folderNames(const Device& d) {
    std::vector<std::string> out;
    for (const auto& folder : d.folders->folders()) out.push_back(folder.name());
    return out;
  }

  // The profile row of `profileId` as the backend holds it, whoever owns it.
  std::string ownerOf(std::int64_t profileId) {
    // Stays empty when no row has this id. The lambda fills it by reference, so the result relies
    // on onServerThread coming back only once the lambda has run.
    std::string owner;
    server.onServerThread([&](devbackend::Backend& backend) {
      // Asks the database directly rather than through a device's client, so the answer does not
      // depend on which account is signed in.
      const auto rows = backend.store().db().query("SELECT \"uuid\" FROM \"user_profiles\" WHERE \"id\" = ?",
                                                   {devbackend::SqlValue{profileId}});
      if (!rows.empty()) owner = std::get<std::string>(rows.front()[0]);
    });
    return owner;
  }

  // Lets work still queued on the loop finish while the fixture and its server exist, since gtest
  // calls TearDown before it destroys the fixture.
  void TearDown() override { loop.runUntilIdle(); }
};

TEST_F(AccountRelinkLocalBackendTest, ASessionWithoutAProfileTakesBackTheProfileOfAnAccountThatIsGone) {
  Device d = onboardedDevice();
  const auto profileId = d.users->userProfile()->id();
  // Copied now, because after the relaunch userId() would name the new account.
  const std::string lost = d.userId();
  // The operator purged the anonymous account; the device got a new one.
  server.onServerThread([&](devbackend::Backend& backend) { backend.auth().removeUser(lost); });
  // Only the session goes; the other preferences and the cache stay, so the relaunched device
  // still has its own traces of the old profile.
  d.prefs->remove(kRelinkSessionKey);
  launch(d);
  await(d.client->auth().signInAnonymously());

  auto profile = await(d.users->initUserProfile(d.auth));
  ASSERT_TRUE(profile);
  // The same id with a new uuid shows that the existing row changed hands, rather than a second
  // profile being made for the new account.
  EXPECT_EQ(profile->id(), profileId);
  EXPECT_EQ(profile->uuid(), d.userId());
  EXPECT_EQ(profile->firstName(), "Inès");
  // Unlike the next test, where the account is recreated during initUserProfile, no later refresh
  // is left pending here.
  EXPECT_FALSE(d.users->needsRefreshWhenOnline());
  loadSheetsAndFolders(d);
  EXPECT_EQ(sheetNames(d), std::vector<std::string>{"Fractions"});
  EXPECT_EQ(folderNames(d), std::vector<std::string>{"Maths"});
}

TEST_F(AccountRelinkLocalBackendTest, ALostAnonymousSessionIsRecreatedAndTakesItsProfileSheetsAndFolders) {
  Device d = onboardedDevice();
  const auto profileId = d.users->userProfile()->id();
  const std::string lost = d.userId();
  // Saved while the session exists. It is the only way back into the old anonymous account, which
  // the end of the test needs to look at the backend through that account's eyes.
  const std::string lostRefreshToken = d.client->auth().currentSession()->refreshToken;
  // The device lost its session; the anonymous account lives on at the backend.
  d.prefs->remove(kRelinkSessionKey);
  launch(d);
  // Guards the premise: without a session here, the account found after initUserProfile must have
  // been made by that call, as the test never signs in itself.
  ASSERT_FALSE(d.client->auth().currentSession());

  auto profile = await(d.users->initUserProfile(d.auth));
  ASSERT_TRUE(profile);
  const std::string recreated = d.userId();
  EXPECT_NE(recreated, lost);
  EXPECT_TRUE(d.client->auth().currentUser()->isAnonymous);
  // The new account's metadata carries the profile id, so the link is kept with the account as
  // well as in the row's uuid.
  EXPECT_EQ(d.client->auth().currentUser()->userMetadata["user_profile_id"], *profileId);
  EXPECT_EQ(profile->id(), profileId);
  EXPECT_EQ(profile->uuid(), recreated);
  // Confirms the transfer in the table itself, not just in the profile object handed back to the
  // device.
  EXPECT_EQ(ownerOf(*profileId), recreated);
  // The cache of the old account is now the new one's, to be refreshed when online.
  EXPECT_TRUE(d.users->needsRefreshWhenOnline());
  EXPECT_EQ(await(d.cache->readCachedOwnerUuid()), recreated);
  const auto cached = await(d.cache->loadSheetsForUser(recreated));
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->size(), 1u);

  loadSheetsAndFolders(d);
  EXPECT_EQ(sheetNames(d), std::vector<std::string>{"Fractions"});
  EXPECT_EQ(folderNames(d), std::vector<std::string>{"Maths"});

  // The old account, still alive, holds nothing any more.
  Device old;
  // A device with empty storage, so nothing cached by the first one can show up and the empty
  // lists below reflect the old account.
  launch(old);
  await(old.client->auth().setSession(lostRefreshToken));
  EXPECT_FALSE(await(UserRepository(old.client).getCurrentUserProfile()));
  loadSheetsAndFolders(old);
  EXPECT_TRUE(old.sheets->sheets().empty());
  EXPECT_TRUE(old.folders->folders().empty());
}

// Profile ids are sequential: knowing one, and writing it into one's own
// metadata, must not be enough to take a live account's profile.
TEST_F(AccountRelinkLocalBackendTest, NobodyTakesTheProfileOfALiveAccount) {
  Device victim;
  launch(victim);
  await(victim.client->auth().signUp("victim@quorvel.test", "a long enough password"));
  ASSERT_TRUE(await(victim.users->createUserProfile({.firstName = "Victim", .lang = "fr"})));
  const auto profileId = victim.users->userProfile()->id();
  auto folder = await(victim.folders->createFolder("Private", "evian", "book"));
  ASSERT_TRUE(folder);
  ASSERT_TRUE(await(victim.sheets->createSheet(folder->id(), "Diary", SheetSize::medium)));

  Device attacker;
  // Set before launch, so the managers start with the foreign id already in their preferences. The
  // metadata update below plants the same id in the second place, and both claims are present when
  // initUserProfile runs.
  attacker.prefs->setInt(UserManager::kUserProfileIdKey, *profileId);
  launch(attacker);
  await(attacker.client->auth().signInAnonymously());
  ASSERT_TRUE(await(attacker.authService->updateUserMetadata(nlohmann::json{{"user_profile_id", *profileId}})));

  EXPECT_FALSE(await(attacker.users->initUserProfile(attacker.auth)));
  // Tries the ownership change directly through the repository, so the refusal is also checked
  // without UserManager's own decisions in between.
  EXPECT_FALSE(await(UserRepository(attacker.client).updateUserProfileUuid(*profileId, attacker.userId())));
  loadSheetsAndFolders(attacker);
  EXPECT_TRUE(attacker.sheets->sheets().empty());
  EXPECT_TRUE(attacker.folders->folders().empty());

  // Checked in the table first and then through the owner's own client, so a profile that had
  // moved or vanished would show in either place.
  EXPECT_EQ(ownerOf(*profileId), victim.userId());
  EXPECT_EQ(await(victim.users->fetchUserProfile())->uuid(), victim.userId());
  loadSheetsAndFolders(victim);
  EXPECT_EQ(sheetNames(victim), std::vector<std::string>{"Diary"});
}

TEST_F(AccountRelinkLocalBackendTest, SignInToAnAccountWithoutAProfileBringsTheDeviceAccountBackWithItsData) {
  Device d = onboardedDevice();
  const std::string deviceUser = d.userId();
  // Made on the server and not through the device, which stays signed in to its anonymous account
  // until signIn is called.
  server.signUp("empty@quorvel.test", "a long enough password");

  auto result = await(d.auth->signIn(AuthMethod::emailPassword,
                                     {{"email", "empty@quorvel.test"}, {"password", "a long enough password"}}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), "fetch_user_profile_failed");
  // The failed sign-in must leave the device on the account it had before, with that account's
  // profile loaded again, and not on the empty one.
  EXPECT_EQ(d.userId(), deviceUser);
  ASSERT_TRUE(d.users->userProfile());
  EXPECT_EQ(d.users->userProfile()->uuid(), deviceUser);
  // The launch sequence starts again for the device's account.
  EXPECT_EQ(d.launchState->initialized, std::vector<bool>{false});
  loadSheetsAndFolders(d);
  EXPECT_EQ(sheetNames(d), std::vector<std::string>{"Fractions"});
  EXPECT_EQ(folderNames(d), std::vector<std::string>{"Maths"});
}

}  // namespace
}  // namespace quorvel
