/*
 * Checks how the user's profile is found, relinked, cached and created, and how launches count
 * towards the streak. The fixture stands for the device and the backend: serverRow is the one
 * profile row, online cuts the connection, and prefs and cache hold what survives a launch. A test
 * arranges these, runs a launch or fetch, then compares the returned profile with the patches sent
 * and the data kept. Making another manager over the same prefs and cache plays the next launch.
 * The parameterized tests at the end tell failed loads from missing profiles and count streak days
 * in two time zones.
 */
#include "app/lib/domains/shared/managers/user_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/profile_backend_fixture.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Answer;
using testing::profileRow;

// Sets just an id, a name and a creation time, enough for a sheet to be saved in the cache and
// recognised by its id afterwards.
ReviewSheet cachedSheet(std::int64_t id) {
  ReviewSheet::Fields fields;
  fields.id = id;
  fields.name = "Sheet";
  fields.createdAt = "2025-01-01T00:00:00Z";
  return ReviewSheet(std::move(fields));
}

// Fixes the zone to Paris, because days are counted in local time and the expected dates would
// otherwise depend on the machine.
struct UserManagerTest : testing::ProfileBackendFixture {
  tk::LocalZone::Override zone{"Europe/Paris"};

  std::optional<UserProfile> launch() { return await(manager->initUserProfile(authManager)); }
};

// Session recovery is tried once even with nothing saved. A launch that ends signed out notifies
// no listener, is not counted and sends no request.
TEST_F(UserManagerTest, LaunchWithoutSessionOrSavedProfileIsSignedOutQuietly) {
  EXPECT_EQ(launch(), std::nullopt);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(recoveries, 1);
  EXPECT_FALSE(prefs->containsKey(UserManager::kAppLaunchCountKey));
  EXPECT_THAT(http->requests(), IsEmpty());
}

TEST_F(UserManagerTest, ASessionWithoutItsRowRelinksTheSavedProfile) {
  signInAs("user-b", false);
  // The row belongs to another user id but has the saved profile id 42, which is the one link
  // between this session and the profile.
  serverRow = profileRow("old-user", 42);
  prefs->setInt(UserManager::kUserProfileIdKey, 42);

  auto profile = launch();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->uuid(), "user-b");
  EXPECT_EQ(profile->id(), 42);
  EXPECT_FALSE(manager->needsRefreshWhenOnline());
  // The first patch carries the new owner and nothing else; the streak is not mixed into it.
  EXPECT_EQ(profilePatches().at(0), (nlohmann::json{{"uuid", "user-b"}}));
  EXPECT_EQ(prefs->getInt(UserManager::kAppLaunchCountKey), 1);
  // The cached copy is filed under the new owner, so a later offline launch of user-b can find it.
  EXPECT_EQ(await(cache->loadUserProfileForUuid("user-b"))->id(), 42);
}

TEST_F(UserManagerTest, AnOfflineLaunchShowsTheCachedProfileAndPatchesTheStreakLocally) {
  setLocalNow(2025, 3, 12, 9);
  signInAs("user-a", false);
  prefs->setInt(UserManager::kUserProfileIdKey, 42);
  auto row = profileRow("user-a");
  row["following_learning_days"] = 4;
  // The last launch was on 11 March and the clock stands on 12 March at 09:00, so the streak grows
  // from 4 to 5.
  row["last_opened_at"] = midnightUtc(2025, 3, 11);
  await(cache->saveUserProfile(UserProfile::fromJson(row)));
  // Cut after the sign-in and the saving of the profile, so the launch has a session and a cached
  // copy but no backend.
  online = false;

  auto profile = launch();
  ASSERT_TRUE(profile);
  EXPECT_TRUE(manager->needsRefreshWhenOnline());
  EXPECT_EQ(profile->followingLearningDays(), 5);
  // What is kept is the start of the local day, not the 09:00 of the launch. Later comparisons
  // rely on this day start.
  EXPECT_EQ(profile->lastOpenedAt(), tk::CalendarDay(2025, 3, 12).startInstant().toLocal());
  const auto cached = await(cache->loadUserProfileForUuid("user-a"));
  ASSERT_TRUE(cached);
  // The new streak must reach the cache and not just memory, since the next offline launch starts
  // from there.
  EXPECT_EQ(cached->followingLearningDays(), 5);
  EXPECT_EQ(prefs->getInt(UserManager::kAppLaunchCountKey), 1);

  // A second offline launch the same day keeps the streak.
  auto again = makeManager();
  // The cached copy now says 12 March, so the streak stays at 5 while the launch counter still
  // rises to 2. The counter counts launches, the streak counts days.
  auto second = await(again->initUserProfile(authManager));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->followingLearningDays(), 5);
  EXPECT_EQ(prefs->getInt(UserManager::kAppLaunchCountKey), 2);
}

TEST_F(UserManagerTest, ALostAnonymousSessionIsRecreatedForTheSavedProfileAndTakesItsCache) {
  prefs->setInt(UserManager::kUserProfileIdKey, 42);
  serverRow = profileRow("old-anon", 42);
  // Sheets saved under the lost account, to show that they move to the recreated one instead of
  // being dropped.
  await(cache->saveSheetsForUser("old-anon", {cachedSheet(7)}));

  auto profile = launch();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->uuid(), "new-anon");
  EXPECT_EQ(authManager->currentUser(), AuthUser("new-anon", true));
  // The flag is set although the backend answered, so it must not be read as a sign of being
  // offline.
  EXPECT_TRUE(manager->needsRefreshWhenOnline());
  // The cache now belongs to the new user id, and sheet 7 is read back under it.
  EXPECT_EQ(await(cache->readCachedOwnerUuid()), "new-anon");
  ASSERT_TRUE(await(cache->loadSheetsForUser("new-anon")));
  EXPECT_EQ(await(cache->loadSheetsForUser("new-anon"))->front().id(), 7);

  std::vector<std::string> auth;
  for (const auto& path : paths()) {
    if (path.rfind("POST /auth", 0) == 0 || path.rfind("PUT /auth", 0) == 0) auth.push_back(path);
  }
  // The order matters: the account is made first, then given the saved profile id 42 as its data,
  // and the session is refreshed after that.
  EXPECT_THAT(auth, ElementsAre("POST /auth/v1/signup", "PUT /auth/v1/user",
                                "POST /auth/v1/token?grant_type=refresh_token"));
  EXPECT_EQ(body(1)["data"]["user_profile_id"], 42);
  EXPECT_EQ(profilePatches().at(0), (nlohmann::json{{"uuid", "new-anon"}}));
}

TEST_F(UserManagerTest, AFailedAnonymousRecreationGivesNothing) {
  prefs->setInt(UserManager::kUserProfileIdKey, 42);
  // With no session and no connection the anonymous account cannot be made again. The launch gives
  // nothing and stays silent towards listeners.
  online = false;
  EXPECT_EQ(launch(), std::nullopt);
  EXPECT_EQ(notifications, 0);
}

TEST_F(UserManagerTest, FetchKeepsTheHeldProfileOfTheSameUserAndBindsTheCacheToANewAccount) {
  signInAs("user-a", false);
  serverRow = profileRow("user-a", 42);
  ASSERT_TRUE(launch());
  await(cache->saveSheetsForUser("user-a", {cachedSheet(1)}));

  // The backend no longer has a row for the signed-in user, but the profile already held is that
  // user's, so the fetch returns it instead of nothing.
  serverRow.reset();
  EXPECT_EQ(await(manager->fetchUserProfile())->uuid(), "user-a");

  // Another account signs in: its profile is cached, the first account's sheets go.
  signInAs("user-b", false);
  serverRow = profileRow("user-b", 43);
  EXPECT_EQ(await(manager->fetchUserProfile())->uuid(), "user-b");
  EXPECT_EQ(prefs->getInt(UserManager::kUserProfileIdKey), 43);
  // Binding the cache to the new account discards the first account's sheets and the owner id, so
  // one user's sheets cannot show under another.
  EXPECT_EQ(await(cache->loadSheetsForUser("user-a")), std::nullopt);
  EXPECT_EQ(await(cache->readCachedOwnerUuid()), std::nullopt);
  ASSERT_TRUE(await(cache->loadUserProfileForUuid("user-b")));

  // No row for a user who is not the held profile's: signed out.
  signInAs("user-c", false);
  // The row left belongs to user-b, and the held profile does too, so nothing fits user-c and the
  // fetch gives none.
  EXPECT_EQ(await(manager->fetchUserProfile()), std::nullopt);

  // The signed-out result leaves user-b's cached copy in place; it takes clearUserProfileAndCache
  // to remove it along with the held profile.
  EXPECT_TRUE(await(cache->loadUserProfileForUuid("user-b")));
  await(manager->clearUserProfileAndCache());
  EXPECT_EQ(manager->userProfile(), std::nullopt);
  EXPECT_EQ(await(cache->loadUserProfileForUuid("user-b")), std::nullopt);
}

TEST_F(UserManagerTest, CreationFillsDefaultsAndSendsTheAdvertisingIds) {
  // Supplies two ids, "A" and "G", and leaves the other two absent, so both the present and the
  // missing form are sent.
  struct Ads final : AdsTrackingService {
    tk::Future<void> initSdk() override { return tk::Future<void>::value(); }
    tk::Future<void> trackEvent(AdsTrackingEvent) override { return tk::Future<void>::value(); }
    tk::Future<std::optional<std::string>> getAnonymousId() override {
      return tk::Future<std::optional<std::string>>::value(std::nullopt);
    }
    tk::Future<std::optional<std::string>> getIdfa() override { return tk::Future<std::optional<std::string>>::value("A"); }
    tk::Future<std::optional<std::string>> getIdfv() override {
      return tk::Future<std::optional<std::string>>::value(std::nullopt);
    }
    tk::Future<std::optional<std::string>> getAdid() override { return tk::Future<std::optional<std::string>>::value("G"); }
  };
  // Replaces the fixture's manager before the sign-in, because the tracking service is passed at
  // creation.
  manager = UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                                 .authService = service,
                                 .client = client,
                                 .preferences = prefs,
                                 .offlineCache = cache,
                                 .adsTracking = std::make_shared<Ads>()});
  signInAs("user-a", false);
  http->enqueue(Answer::json(201, profileRow("user-a", 50)));
  http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
    // Giving no answer for a POST leaves it to the 201 queued above; other requests go to the
    // fixture's backend.
    if (request.method == "POST") return std::nullopt;
    return answer(request);
  });
  serverRow = profileRow("user-a", 50);

  auto profile = await(manager->createUserProfile({.lang = "fr", .learningTimeGoal = 20}));
  ASSERT_TRUE(profile);
  EXPECT_EQ(prefs->getInt(UserManager::kUserProfileIdKey), 50);
  const auto created = body(0);
  // The call gave just a language and a time goal, so name, gender, coach and advices here are the
  // defaults filled in.
  EXPECT_EQ(created["first_name"], "Inconnu");
  EXPECT_EQ(created["gender"], 1);
  EXPECT_EQ(created["coach_ref"], 1);
  EXPECT_EQ(created["advices"], nlohmann::json::array());
  // An absent id is sent as an empty string rather than left out, so the object has the same four
  // keys whichever ids the device offers.
  EXPECT_EQ(profilePatches().at(0)["advertising_ids"],
            (nlohmann::json{{"idfa", "A"}, {"idfv", ""}, {"gps_ad_id", "G"}, {"android_id", ""}}));
  EXPECT_THAT(analytics.analytics->eventNames(), ElementsAre("fcm_token_missing"));
}

// What the launch load came to: a known user (session or saved profile id)
// whose profile is out of reach is a failed load, never "no profile".
struct LaunchLoadCase {
  const char* name;
  // True signs in as user-a; false leaves the launch to whatever the saved id allows.
  bool session;
  std::optional<std::int64_t> savedId;
  std::optional<std::string> rowOwner;  // the backend's one profile row, id 42
  bool cached;                          // an offline copy of user-a's profile
  bool online;
  UserManager::ProfileLoad::Kind expected;
};

// Each case starts from a fresh fixture, so no preferences or cached profile carry over from
// another.
class LaunchLoadTest : public testing::ProfileBackendFixture, public ::testing::WithParamInterface<LaunchLoadCase> {
 protected:
  tk::LocalZone::Override zone{"Europe/Paris"};
};

TEST_P(LaunchLoadTest, TellsNoProfileFromAFailedLoad) {
  const auto& c = GetParam();
  if (c.session) signInAs("user-a", false);
  if (c.savedId) prefs->setInt(UserManager::kUserProfileIdKey, *c.savedId);
  if (c.rowOwner) serverRow = profileRow(*c.rowOwner, 42);
  if (c.cached) await(cache->saveUserProfile(UserProfile::fromJson(profileRow("user-a", 42))));
  // Applied last, after the session, the row and the cached copy are in place.
  online = c.online;

  const auto load = await(manager->initUserProfileResult(authManager));
  EXPECT_EQ(load.kind, c.expected);
  // A profile comes with the loaded kind and with no other, and the manager holds one in exactly
  // the same cases.
  EXPECT_EQ(load.profile.has_value(), c.expected == UserManager::ProfileLoad::Kind::loaded);
  EXPECT_EQ(manager->userProfile().has_value(), load.profile.has_value());
  // The old form still answers the profile or none.
  EXPECT_EQ(await(makeManager()->initUserProfile(authManager)).has_value(), load.profile.has_value());
}

using Kind = UserManager::ProfileLoad::Kind;
// Several cases differ in the connection alone: a session without a row is noProfile online but
// failed offline, because offline nothing proves the row is absent. SavedIdWithNoRowLeft is
// noProfile for the same reason, as the backend did answer. Cached data turns an offline launch
// into loaded. The names become test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Launches, LaunchLoadTest,
    ::testing::Values(LaunchLoadCase{"FirstLaunch", false, std::nullopt, std::nullopt, false, true, Kind::noProfile},
                      LaunchLoadCase{"SessionWithItsRow", true, std::nullopt, "user-a", false, true, Kind::loaded},
                      LaunchLoadCase{"SessionWithoutARow", true, std::nullopt, std::nullopt, false, true, Kind::noProfile},
                      LaunchLoadCase{"SessionRelinksTheSavedId", true, 42, "old-user", false, true, Kind::loaded},
                      LaunchLoadCase{"SavedIdWithNoRowLeft", true, 42, std::nullopt, false, true, Kind::noProfile},
                      LaunchLoadCase{"OfflineWithTheCache", true, 42, std::nullopt, true, false, Kind::loaded},
                      LaunchLoadCase{"OfflineWithoutCache", true, std::nullopt, std::nullopt, false, false, Kind::failed},
                      LaunchLoadCase{"OfflineSavedIdWithoutCache", true, 42, "user-a", false, false, Kind::failed},
                      LaunchLoadCase{"LostSessionOffline", false, 42, "old-anon", false, false, Kind::failed},
                      LaunchLoadCase{"LostSessionProfileGone", false, 42, std::nullopt, false, true, Kind::noProfile}),
    [](const auto& info) { return std::string(info.param.name); });

// Streaks count local calendar days, in a zone east and a zone west of UTC.
class StreakTest : public testing::ProfileBackendFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Set from the parameter, so the same table runs once per zone.
  tk::LocalZone::Override zone{GetParam()};
};

TEST_P(StreakTest, StreakFollowsCalendarDays) {
  // Times are in March 2025, in the zone under test.
  struct Case {
    const char* name;
    int nowDay, nowHour, nowMinute;
    std::optional<int> lastDay;  // March 2025, local midnight written in UTC
    std::int64_t streak;
    std::optional<std::int64_t> expected;  // none: not sent (unchanged)
  };
  // Only a gap of one calendar day adds to the streak: 11 to 12 gives 5, while 10 to 12, a future
  // date or no date restarts at 1. The same day changes nothing unless the streak is 0. Hours do
  // not count: in Paris, 30 March has 23 hours, so from its midnight to 00:30 on the 31st is 23.5
  // hours, yet still one day.
  const std::vector<Case> cases = {
      {"yesterday", 12, 9, 0, 11, 4, 5},
      {"two days ago", 12, 9, 0, 10, 4, 1},
      {"today", 12, 9, 0, 12, 3, std::nullopt},
      {"today without streak", 12, 9, 0, 12, 0, 1},
      {"in the future", 12, 9, 0, 14, 3, 1},
      {"never", 12, 9, 0, std::nullopt, 3, 1},
      {"late evening, yesterday", 12, 23, 30, 11, 4, 5},
      {"just after midnight, yesterday", 13, 0, 10, 12, 4, 5},
      {"across the spring change", 31, 0, 30, 30, 4, 5},
      {"same day after the spring change", 31, 10, 0, 31, 4, std::nullopt},
  };
  signInAs("user-a", false);
  for (const auto& c : cases) {
    setLocalNow(2025, 3, c.nowDay, c.nowHour, c.nowMinute);
    // A fresh row for each case, without the streak or date set for the one before.
    serverRow = profileRow("user-a");
    (*serverRow)["following_learning_days"] = c.streak;
    if (c.lastDay) (*serverRow)["last_opened_at"] = midnightUtc(2025, 3, *c.lastDay);
    // Without this, the first patch found below would be that of the first case.
    http->clearLog();

    auto profile = await(makeManager()->initUserProfile(authManager));
    ASSERT_TRUE(profile) << c.name;
    const auto patch = profilePatches().at(0);
    if (c.expected) {
      // A missing field reads as -1, which no case expects, so it fails the comparison instead of
      // throwing.
      EXPECT_EQ(patch.value("following_learning_days", -1), *c.expected) << c.name;
    } else {
      EXPECT_FALSE(patch.contains("following_learning_days")) << c.name;
    }
    // The date is sent in every case, even when the streak is not. It is local midnight in UTC:
    // for 12 March, 23:00 on the 11th in Paris and 07:00 on the 12th in Los Angeles.
    EXPECT_EQ(patch.value("last_opened_at", ""), tk::DateTime::local(2025, 3, c.nowDay).toUtc().toIso8601String()) << c.name;
  }
}

// The zone names contain a slash, which GoogleTest does not allow in a test name, so each is
// mapped to a plain word.
INSTANTIATE_TEST_SUITE_P(Zones, StreakTest, ::testing::Values("Europe/Paris", "America/Los_Angeles"),
                         [](const auto& info) { return std::string(info.param) == "Europe/Paris" ? "Paris" : "LosAngeles"; });

}  // namespace
}  // namespace quorvel
