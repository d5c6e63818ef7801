/*
 * Runs UserRepository against a scripted HTTP client and checks three things: the request it sent,
 * the value it gave back and the errors it reported to analytics. An answer is queued with enqueue
 * before the call that uses it, and lastRequest() then shows what went out. signIn() comes first
 * wherever a request is expected, because the calls tried without it send nothing. The cases cover
 * reading and writing the profile row, adding study minutes to a day, looking up an email and
 * moving a row to another uuid.
 */
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/backend_fixture.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A row complete enough to be read as a profile. The write tests use it as the answer too, so what
// they check is the body sent and not the profile returned.
json profileRow() {
  return json::parse(R"({
    "id": 8, "created_at": "2025-03-01T10:00:00+02:00", "first_name": "Inès", "email": "ines@example.org",
    "lang": "fr", "gender": 2, "school_study_level": "secondary2", "following_learning_days": 3,
    "learning_time_goal": 30, "advices": [], "coach_ref": 3, "uuid": "u-1", "is_admin": false,
    "creation_origin": 0, "share_sheets_with_community": false, "sheets_demo_completed": false,
    "account_role": "student"})");
}

struct UserRepositoryTest : testing::BackendFixture {
  UserRepository repository() { return UserRepository(client()); }
};

TEST_F(UserRepositoryTest, SignedOutNothingIsSent) {
  auto repo = repository();
  EXPECT_FALSE(await(repo.getCurrentUserProfile()));
  EXPECT_FALSE(await(repo.createUserProfile({.firstName = "A"})));
  // Unlike the two calls above, this one adds no entry to the analytics errors checked below.
  EXPECT_FALSE(await(repo.updateUser({.lang = "fr"})));
  EXPECT_TRUE(http->requests().empty());
  EXPECT_THAT(analytics.errors(),
              ElementsAre("get_current_user_profile_no_user_id_error", "create_user_profile_no_user_id_error"));
}

TEST_F(UserRepositoryTest, CurrentProfileIsAtMostOneRow) {
  signIn();
  http->enqueue(Answer::json(200, profileRow()));
  auto profile = await(repository().getCurrentUserProfile());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->firstName(), "Inès");
  // The filter has to hold the signed-in user's id, since the caller passes none.
  EXPECT_THAT(target(http->lastRequest()), HasSubstr(std::string("uuid=eq.") + testing::kUserId));

  http->enqueue(Answer::empty(200));  // maybeSingle with no row
  EXPECT_FALSE(await(repository().getCurrentUserProfile()));
  // A missing row is a normal outcome and is not reported. This is checked before the 500 below,
  // which does add an error.
  EXPECT_THAT(analytics.errors(), IsEmpty());

  http->enqueue(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(await(repository().getCurrentUserProfile()));
  EXPECT_THAT(analytics.errors(), ElementsAre("get_current_user_profile_error"));
}

TEST_F(UserRepositoryTest, WrittenRowsHoldOnlyWhatIsGiven) {
  struct Case {
    UserRepository::ProfileUpdate update;
    json expected;
  };
  // Only the fields that are set may reach the body. A given zero counts as set:
  // followingLearningDays = 0 is sent as 0, not dropped.
  const std::vector<Case> cases{
      {{.lang = "fr"}, {{"lang", "fr"}}},
      {{.fcmToken = "tok", .followingLearningDays = 0, .sheetsDemoCompleted = true},
       {{"fcm_token", "tok"}, {"following_learning_days", 0}, {"sheets_demo_completed", true}}},
      {{.advertisingIds = AdvertisingIds{.idfa = "x"}, .lastOpenedAt = "2025-03-10T00:00:00.000"},
       {{"advertising_ids", json(AdvertisingIds{.idfa = "x"}.toJson())}, {"last_opened_at", "2025-03-10T00:00:00.000"}}},
  };
  signIn();
  for (const auto& c : cases) {
    http->enqueue(Answer::json(200, profileRow()));
    EXPECT_TRUE(await(repository().updateUser(c.update)));
    EXPECT_EQ(http->lastRequest().method, "PATCH");
    // The whole body is compared, so an unset field sent as null would fail here and could
    // overwrite a stored value.
    EXPECT_EQ(body(http->lastRequest()), c.expected);
  }

  http->enqueue(Answer::json(201, profileRow()));
  EXPECT_TRUE(await(repository().createUserProfile(
      {.advices = {"tips"}, .coachRef = 2, .firstName = "A", .gender = 1, .lang = "fr", .learningTimeGoal = 20})));
  // A create is not as sparse as an update: school_study_level goes out as null though it was not
  // given, while account_role, country and fcm_token are left out.
  EXPECT_EQ(body(http->lastRequest()),
            json({{"uuid", testing::kUserId}, {"first_name", "A"}, {"lang", "fr"}, {"gender", 1}, {"coach_ref", 2},
                  {"school_study_level", nullptr}, {"advices", {"tips"}}, {"learning_time_goal", 20}}));
  http->enqueue(Answer::json(201, profileRow()));
  EXPECT_TRUE(await(repository().createUserProfile({.firstName = "A", .schoolCursus = "general",
                                                    .accountRole = AccountRole::parent, .country = "FR",
                                                    .fcmToken = "t"})));
  auto sent = body(http->lastRequest());
  EXPECT_EQ(sent["account_role"], "parent");
  EXPECT_EQ(sent["school_cursus"], "general");
  EXPECT_EQ(sent["country"], "FR");
  EXPECT_EQ(sent["fcm_token"], "t");
  // An optional field that was not given is absent from the body, not null.
  EXPECT_FALSE(sent.contains("school_region"));
}

TEST_F(UserRepositoryTest, TimeSpentGoesToTheLocalCalendarDay) {
  // Has to stay alive during the calls below, because the day sent is worked out in the local
  // zone.
  tk::LocalZone::Override paris{"Europe/Paris"};
  signIn();
  // 23:30 UTC on 5 January is already 6 January in Paris.
  http->enqueue(Answer::json(200, {{"week_start", "2025-01-06"}, {"minutes", {3}}}));
  auto week = await(repository().addTimeSpentMinutes(tk::DateTime::utc(2025, 1, 5, 23, 30), 3));
  EXPECT_TRUE(week);
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("/rest/v1/rpc/add_time_spent_minutes"));
  // 23:30 UTC plus one hour is 00:30 on the 6th, so p_day is 2025-01-06 although the instant
  // passed in is dated the 5th.
  EXPECT_EQ(body(http->lastRequest()), json({{"p_day", "2025-01-06"}, {"p_minutes", 3}}));

  // A 200 answer of the wrong shape, here an array and then minutes as text, gives an empty result
  // and not an error.
  http->enqueue(Answer::json(200, json::array()));
  EXPECT_FALSE(await(repository().addTimeSpentMinutes(tk::DateTime::utc(2025, 1, 6), 1)));
  http->enqueue(Answer::json(200, {{"minutes", "many"}}));
  EXPECT_FALSE(await(repository().addTimeSpentMinutes(tk::DateTime::utc(2025, 1, 6), 1)));

  http->enqueue(Answer::json(500, {{"message", "down"}}));
  // The future is kept and the loop run by hand, so that its error state can be looked at.
  auto failed = repository().addTimeSpentMinutes(tk::DateTime::utc(2025, 1, 6), 1);
  loop.runUntilIdle();
  EXPECT_TRUE(failed.hasError());  // the caller keeps the minutes
}

TEST_F(UserRepositoryTest, ExistByEmailAndRelink) {
  signIn();
  http->enqueue(Answer::json(200, true));
  EXPECT_TRUE(await(repository().existByEmail("a@b.test")));
  EXPECT_EQ(body(http->lastRequest()), json({{"p_email", "a@b.test"}}));

  http->enqueue(Answer::json(200, profileRow()));
  EXPECT_TRUE(await(repository().updateUserProfileUuid(8, "new-uuid")));
  // The row is found by its id, because the uuid is the very column being replaced.
  EXPECT_THAT(target(http->lastRequest()), HasSubstr("id=eq.8"));
  EXPECT_EQ(body(http->lastRequest()), json({{"uuid", "new-uuid"}}));
}

}  // namespace
}  // namespace quorvel
