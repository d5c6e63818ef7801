/*
 * Checks the user profile and the values read with it: the week of time spent, the grid of
 * learning days, the coach, the goal, the school data and the settings rows. Profile tests take
 * the row from profileRow, often alter it, and read it with UserProfile::fromJson, which gives a
 * profile or throws JsonReadError. Date tests run in two zones under a fake clock, because
 * instants are written in UTC while week days and reminder times keep their local form.
 */
#include "app/lib/domains/shared/models/user_profile.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/models/advertising_ids.hpp"
#include "app/lib/domains/shared/models/profile_settings_section_group.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A new row for each call, so tests may change it freely. It holds details that do not survive as
// they are: an offset in created_at, dates without a zone, two minutes for a week of seven days,
// and the keys share_sheets_with_community, fcm_token and advertising_ids, which toJson leaves
// out.
Json profileRow() {
  return Json::parse(R"({
    "id": 8, "created_at": "2025-03-01T10:00:00+02:00", "first_name": "Inès", "email": "ines@example.org",
    "lang": "fr", "gender": 2, "country": "FR", "school_region": null, "school_study_level": "secondary2",
    "school_cursus": "general", "school_class": "second", "study_field_topic_id": null,
    "following_learning_days": 3, "learning_time_goal": 30, "advices": ["tips", "stress-management"],
    "coach_ref": 3, "last_opened_at": "2025-03-10T00:00:00.000",
    "notifs_config": {"tips": true, "announcements": false, "reminders": true, "reminders_at": "2025-01-01T19:30:00.000"},
    "uuid": "u-1", "is_admin": false, "creation_origin": 0,
    "learning_days": {"days": [{"title": "L", "learningDate": "2025-03-10T00:00:00.000"}, {"title": "M", "learningDate": null}]},
    "time_spent_by_day": {"week_start": "2025-03-10", "minutes": [5, 3]},
    "share_sheets_with_community": true, "sheets_demo_completed": true, "account_role": "parent",
    "fcm_token": "token", "advertising_ids": {"idfa": "x"}
  })");
}

// The row's last_opened_at has no zone, so it is local midnight of 10 March. That is 23:00 UTC the
// day before in Paris, at +1, and 04:00 UTC in New York, already on summer time at -4.
struct ZoneCase {
  const char* zone;
  const char* lastOpenedAtUtc;
};

class ProfileInZone : public ::testing::TestWithParam<ZoneCase> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used here.
  // The override comes first, which puts the zone in place before the clock and the loop are
  // built.
  tk::LocalZone::Override zone{GetParam().zone};
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  testing::AnalyticsTestScope analytics;
};

TEST_P(ProfileInZone, ReadsAndWritesTheRowWithUtcDatesAndLocalWeekDays) {
  auto profile = UserProfile::fromJson(profileRow());
  const Json written = profile.toJson();

  std::vector<std::string> keys;
  for (const auto& item : written.items()) keys.push_back(item.key());
  // The order counts. school_region and study_field_topic_id are null in the row and still written
  // as keys, whereas a missing last_opened_at or learning_days gets no key.
  EXPECT_THAT(keys, ElementsAre("id", "created_at", "first_name", "email", "lang", "gender", "country", "school_region",
                                "school_study_level", "school_cursus", "school_class", "study_field_topic_id",
                                "following_learning_days", "learning_time_goal", "advices", "coach_ref",
                                "notifs_config", "last_opened_at", "uuid", "creation_origin", "is_admin",
                                "learning_days", "time_spent_by_day", "sheets_demo_completed", "account_role"));
  // 10:00 at +02:00 is 08:00 UTC, whatever the local zone of the run.
  EXPECT_EQ(written["created_at"], "2025-03-01T08:00:00.000Z");
  EXPECT_EQ(written["last_opened_at"], GetParam().lastOpenedAtUtc);
  // Local values stay in their own form.
  EXPECT_EQ(written["notifs_config"].dump(),
            R"({"tips":true,"announcements":false,"reminders":true,"reminders_at":"2025-01-01T19:30:00.000"})");
  EXPECT_EQ(written["learning_days"].dump(),
            R"({"days":[{"title":"L","learningDate":"2025-03-10T00:00:00.000"},{"title":"M","learningDate":null}]})");
  // The date alone becomes local midnight, and the two minutes given are filled up with zeros to
  // seven, one for each day from Monday.
  EXPECT_EQ(written["time_spent_by_day"].dump(),
            R"({"week_start":"2025-03-10T00:00:00.000","minutes":[5,3,0,0,0,0,0]})");
  // The 0 has to be written: an absent creation_origin would be read back as web_app instead of
  // mobile.
  EXPECT_EQ(written["creation_origin"], 0);
  EXPECT_EQ(written["account_role"], "parent");

  // Through the cache and back: the same profile, but the sharing choice is not kept.
  EXPECT_TRUE(profile.shareSheetsWithCommunity());
  auto again = UserProfile::fromJson(written);
  // Reading its own output and writing it again changes nothing, so repeated trips through the
  // cache do not shift the dates.
  EXPECT_EQ(again.toJson(), written);
  EXPECT_FALSE(again.shareSheetsWithCommunity());
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

TEST_P(ProfileInZone, AUtcWeekStartCountsOnItsLocalDay) {
  // Monday 10 March, 00:00 in Paris, cached in UTC.
  auto week = TimeSpentWeek::fromJson(Json{{"week_start", "2025-03-09T23:00:00.000Z"}, {"minutes", {1}}});
  // In New York the same instant is 19:00 on Sunday 9 March. The start is cut to midnight of that
  // local day and is not moved to a Monday.
  const std::string expected =
      std::string(GetParam().zone) == "Europe/Paris" ? "2025-03-10T00:00:00.000" : "2025-03-09T00:00:00.000";
  EXPECT_EQ(week.toJson()["week_start"], expected);
}

TEST_P(ProfileInZone, AWeekRollsOverOnItsNextLocalMonday) {
  // The week of Monday 24 March 2025, whose Sunday is the spring change in Europe.
  auto week = TimeSpentWeek::fromJson(Json{{"week_start", "2025-03-24"}, {"minutes", {10, 20}}});
  // Sunday 23:59 still belongs to the week, and so does the very first midnight in the next check.
  EXPECT_EQ(week.rolledOverIfNeeded(tk::DateTime::local(2025, 3, 30, 23, 59)).minutes()[1], 20);
  EXPECT_EQ(week.rolledOverIfNeeded(tk::DateTime::local(2025, 3, 24)).minutes()[0], 10);

  // In Paris this week has 167 hours. Adding seven times 24 hours to its start would give 01:00 on
  // 31 March, and 00:01 would wrongly count as the old week, so the limit must come from calendar
  // days.
  auto next = week.rolledOverIfNeeded(tk::DateTime::local(2025, 3, 31, 0, 1));
  EXPECT_THAT(next.minutes(), ElementsAre(0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(next.weekStart(), tk::DateTime::local(2025, 3, 31));
  EXPECT_EQ(next.toJson()["week_start"], "2025-03-31T00:00:00.000");

  // Without a time, "now" is the loop clock: 2025-01-01, a Wednesday.
  auto current = week.rolledOverIfNeeded();
  // The stored week lies after now and is replaced as well, so a roll-over can go back in time. In
  // New York the clock still shows Tuesday 31 December, which has the same Monday.
  EXPECT_EQ(current.toJson()["week_start"], "2024-12-30T00:00:00.000");
  // 5 January 2025 is a Sunday, the last day of the week that began on 30 December.
  EXPECT_EQ(TimeSpentWeek::emptyForWeek(tk::DateTime::local(2025, 1, 5, 23)).toJson()["week_start"],
            "2024-12-30T00:00:00.000");
}

// Days without a date stay in the list as empty values, so a position in the result is the
// position in the grid, with Monday at 0.
std::vector<std::optional<tk::DateTime>> datesOf(const LearningDays& grid) {
  std::vector<std::optional<tk::DateTime>> dates;
  for (const auto& day : grid.days()) dates.push_back(day.learningDate());
  return dates;
}

TEST_P(ProfileInZone, TheWeekGridFollowsTheStreakWithinTheWeek) {
  // A new grid holds translation keys as titles, starting with Monday.
  auto grid = LearningDays::emptyLearningDays();
  EXPECT_EQ(grid.days()[0].title(), "days_mon");
  EXPECT_EQ(grid.days()[6].title(), "days_sun");

  // Last week's Monday and Friday are marked; now is Wednesday 2 April 2025.
  auto stale = LearningDays({LearningDay("L", tk::DateTime::local(2025, 3, 24)), LearningDay("M"), LearningDay("M"),
                             LearningDay("J"), LearningDay("V", tk::DateTime::local(2025, 3, 28)), LearningDay("S"),
                             LearningDay("D")});
  const auto wednesday = tk::DateTime::local(2025, 4, 2, 9, 15);
  // A streak of 5 ending on 2 April reaches back to 29 March, but the grid shows just the part
  // from Monday 31 March on. Last week's dates are cleared, including the Friday that has no new
  // date to replace it. The 09:15 of now is dropped, so marked days carry midnight.
  auto synced = stale.syncWeekGridWithStreak(5, wednesday);
  using D = std::optional<tk::DateTime>;
  EXPECT_THAT(datesOf(synced), ElementsAre(D(tk::DateTime::local(2025, 3, 31)), D(tk::DateTime::local(2025, 4, 1)),
                                           D(tk::DateTime::local(2025, 4, 2)), D(), D(), D(), D()));
  // Syncing replaces dates and keeps the titles the grid came with.
  EXPECT_EQ(synced.days()[0].title(), "L");

  // On a Monday any streak marks only Monday.
  auto monday = stale.syncWeekGridWithStreak(12, tk::DateTime::local(2025, 3, 31, 8));
  EXPECT_THAT(datesOf(monday), ElementsAre(D(tk::DateTime::local(2025, 3, 31)), D(), D(), D(), D(), D(), D()));

  // A dated day of this week outside the streak stays; a streak of 0 marks today.
  auto kept = LearningDays({LearningDay("L", tk::DateTime::local(2025, 3, 31, 12)), LearningDay("M"), LearningDay("M"),
                            LearningDay("J"), LearningDay("V"), LearningDay("S"), LearningDay("D")})
                  .syncWeekGridWithStreak(0, wednesday);
  // Monday keeps its 12:00, which shows that the date was left alone and not written anew, since a
  // day marked by the streak gets midnight.
  EXPECT_THAT(datesOf(kept), ElementsAre(D(tk::DateTime::local(2025, 3, 31, 12)), D(),
                                         D(tk::DateTime::local(2025, 4, 2)), D(), D(), D(), D()));

  // The streak crossing the spring change (Sunday 30 March) keeps midnights.
  auto acrossChange = LearningDays::emptyLearningDays().syncWeekGridWithStreak(7, tk::DateTime::local(2025, 3, 30, 22));
  EXPECT_EQ(acrossChange.days()[0].learningDate(), tk::DateTime::local(2025, 3, 24));
  // The time of now, 22:00 after the change, does not show in the date: Sunday gets its midnight
  // from before the change.
  EXPECT_EQ(acrossChange.days()[6].learningDate(), tk::DateTime::local(2025, 3, 30));

  // An empty grid stays empty; the missing days are not created.
  EXPECT_TRUE(LearningDays({}).syncWeekGridWithStreak(3, wednesday).days().empty());
  // A grid too short for today's index is left as it is.
  auto shortGrid = LearningDays({LearningDay("L")}).syncWeekGridWithStreak(3, wednesday);
  // Wednesday needs index 2 and the grid has one entry. Monday would fit and is part of the streak
  // of 3, but it stays unmarked too.
  EXPECT_FALSE(shortGrid.days()[0].learningDate().has_value());
}

INSTANTIATE_TEST_SUITE_P(Zones, ProfileInZone,
                         ::testing::Values(ZoneCase{"Europe/Paris", "2025-03-09T23:00:00.000Z"},
                                           ZoneCase{"America/New_York", "2025-03-10T04:00:00.000Z"}),
                         [](const auto& info) {
                           // Test names may not contain the slash of a zone name. Whatever is not
                           // Paris becomes NewYork, so a third zone needs a branch of its own
                           // here, or two tests would have the same name.
                           return std::string(info.param.zone) == "Europe/Paris" ? std::string("Paris")
                                                                                 : std::string("NewYork");
                         });

struct ProfileCase {
  const char* name;
  std::function<void(Json&)> change;
  std::function<void(const UserProfile&)> check;  // empty: the read fails
};

class ProfileReading : public ::testing::TestWithParam<ProfileCase> {};

// Both outcomes share the last check: a profile that fails to read leaves no analytics error,
// unlike several of the failing review sheets.
TEST_P(ProfileReading, FollowsThePlainReadRules) {
  testing::AnalyticsTestScope analytics;
  Json row = profileRow();
  GetParam().change(row);
  // A std::function made from nullptr converts to false, which is how the cases below ask for the
  // exception.
  if (GetParam().check) {
    GetParam().check(UserProfile::fromJson(row));
  } else {
    EXPECT_THROW(UserProfile::fromJson(row), JsonReadError);
  }
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

// Builds a check for one expected origin. The value is captured by copy because the returned
// function is stored in the case table and outlives this call.
const auto origin = [](CreationOrigin expected) {
  return [expected](const UserProfile& p) { EXPECT_EQ(p.creationOrigin(), expected); };
};
// Shared by the role cases: capitals, an unknown role and null each end up as student.
const auto student = [](const UserProfile& p) { EXPECT_EQ(p.accountRole(), AccountRole::student); };

// An absent or null origin means web_app, while a present value other than the number 1, the text
// "1" included, means mobile. Minutes are cut to seven, but the whole list is checked first: a
// text in eighth place still fails the read although it would be cut off.
INSTANTIATE_TEST_SUITE_P(
    UserProfile, ProfileReading,
    ::testing::Values(
        ProfileCase{"origin_absent", [](Json& r) { r.erase("creation_origin"); }, origin(CreationOrigin::web_app)},
        ProfileCase{"origin_null", [](Json& r) { r["creation_origin"] = nullptr; }, origin(CreationOrigin::web_app)},
        ProfileCase{"origin_0", [](Json& r) { r["creation_origin"] = 0; }, origin(CreationOrigin::mobile)},
        ProfileCase{"origin_1", [](Json& r) { r["creation_origin"] = 1; }, origin(CreationOrigin::web_app)},
        ProfileCase{"origin_7", [](Json& r) { r["creation_origin"] = 7; }, origin(CreationOrigin::mobile)},
        ProfileCase{"origin_text", [](Json& r) { r["creation_origin"] = "1"; }, origin(CreationOrigin::mobile)},
        ProfileCase{"role_capitals", [](Json& r) { r["account_role"] = "PARENT"; }, student},
        ProfileCase{"role_teacher", [](Json& r) { r["account_role"] = "teacher"; }, student},
        ProfileCase{"role_null", [](Json& r) { r["account_role"] = nullptr; }, student},
        ProfileCase{
            "minutes_nine", [](Json& r) { r["time_spent_by_day"]["minutes"] = {1, 2, 3, 4, 5, 6, 7, 8, 9}; },
            [](const UserProfile& p) { EXPECT_THAT(p.timeSpentByDay()->minutes(), ElementsAre(1, 2, 3, 4, 5, 6, 7)); }},
        ProfileCase{"minutes_fraction",
                    [](Json& r) {
                      // Fractions are cut towards zero, not rounded: 2.9 gives 2 and -1.5 gives
                      // -1. Negative minutes are kept.
                      r["time_spent_by_day"]["minutes"] = {2.9, -1.5};
                    },
                    [](const UserProfile& p) {
                      EXPECT_THAT(p.timeSpentByDay()->minutes(), ElementsAre(2, -1, 0, 0, 0, 0, 0));
                    }},
        ProfileCase{
            "minutes_absent", [](Json& r) { r["time_spent_by_day"].erase("minutes"); },
            [](const UserProfile& p) { EXPECT_THAT(p.timeSpentByDay()->minutes(), ElementsAre(0, 0, 0, 0, 0, 0, 0)); }},
        ProfileCase{"minutes_text",
                    [](Json& r) {
                      // A number written as text is not converted, and one such element fails the
                      // whole profile rather than being skipped.
                      r["time_spent_by_day"]["minutes"] = {1, "2"};
                    },
                    nullptr},
        ProfileCase{"minutes_text_past_seven",
                    [](Json& r) { r["time_spent_by_day"]["minutes"] = {1, 2, 3, 4, 5, 6, 7, "8"}; }, nullptr},
        ProfileCase{"week_start_absent", [](Json& r) { r["time_spent_by_day"].erase("week_start"); }, nullptr},
        ProfileCase{"no_optional_objects",
                    [](Json& r) {
                      // These six may be missing or null without failing the read. They are then
                      // left out of the output, not written as null.
                      r.erase("id");
                      r.erase("created_at");
                      r["notifs_config"] = nullptr;
                      r.erase("learning_days");
                      r.erase("time_spent_by_day");
                      r.erase("last_opened_at");
                    },
                    [](const UserProfile& p) {
                      const Json written = p.toJson();
                      for (const char* key : {"id", "created_at", "notifs_config", "learning_days", "time_spent_by_day",
                                              "last_opened_at"}) {
                        EXPECT_FALSE(written.contains(key)) << key;
                      }
                    }},
        ProfileCase{"first_name_absent", [](Json& r) { r.erase("first_name"); }, nullptr},
        ProfileCase{"gender_null", [](Json& r) { r["gender"] = nullptr; }, nullptr},
        ProfileCase{"advices_with_number", [](Json& r) { r["advices"].push_back(3); }, nullptr},
        ProfileCase{"is_admin_text", [](Json& r) { r["is_admin"] = "false"; }, nullptr},
        ProfileCase{"email_number", [](Json& r) { r["email"] = 3; }, nullptr},
        ProfileCase{"created_at_not_iso", [](Json& r) { r["created_at"] = "yesterday"; }, nullptr},
        ProfileCase{"notifs_without_reminders_at", [](Json& r) { r["notifs_config"].erase("reminders_at"); }, nullptr},
        ProfileCase{"learning_day_without_title", [](Json& r) { r["learning_days"]["days"][0].erase("title"); },
                    nullptr},
        ProfileCase{"share_text", [](Json& r) { r["share_sheets_with_community"] = "yes"; }, nullptr},
        ProfileCase{"demo_absent", [](Json& r) { r.erase("sheets_demo_completed"); },
                    [](const UserProfile& p) { EXPECT_FALSE(p.sheetsDemoCompleted()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// For tests that need a readable profile: a change that breaks the row makes this throw and the
// test fail.
UserProfile profileWith(const std::function<void(Json&)>& change) {
  Json row = profileRow();
  change(row);
  return UserProfile::fromJson(row);
}

// The references 0 and 9 name no coach. The profile keeps the raw number, so the bubble can apply
// its own default; had the profile stored velina's reference instead, the bubble would show velina
// too.
TEST(UserProfile, CoachFallsBackToVelinaWhereTheBubbleUsesIlke) {
  for (int ref : {0, 9}) {
    auto profile = profileWith([ref](Json& r) { r["coach_ref"] = ref; });
    EXPECT_EQ(profile.coach(), Coach::velina) << ref;
    EXPECT_EQ(infoBubbleCoach(profile.coachRef()), Coach::ilke) << ref;
  }
  auto orvo = profileWith([](Json& r) { r["coach_ref"] = 4; });
  EXPECT_EQ(orvo.coach(), Coach::orvo);
  EXPECT_EQ(infoBubbleCoach(orvo.coachRef()), Coach::orvo);
}

TEST(UserProfile, LearningTimeGoal) {
  struct Case {
    int goal;
    RevisionTimeStep step;
    const char* label;
  };
  // A goal without a step of its own, such as 25, is treated as step1 and labelled 10min. 0 goes
  // to step1 as well but keeps the label 0min, so the label cannot be derived from the step alone.
  for (const Case& c : {Case{0, RevisionTimeStep::step1, "0min"}, Case{10, RevisionTimeStep::step1, "10min"},
                        Case{25, RevisionTimeStep::step1, "10min"}, Case{40, RevisionTimeStep::step4, "40min"},
                        Case{60, RevisionTimeStep::step5, "1h"}, Case{120, RevisionTimeStep::step6, "+2h"}}) {
    auto profile = profileWith([&](Json& r) { r["learning_time_goal"] = c.goal; });
    EXPECT_EQ(profile.learningTimeGoalData(), c.step) << c.goal;
    EXPECT_EQ(profile.learningTimeGoalLabel(), c.label) << c.goal;
  }
}

TEST(UserProfile, SchoolDataLookups) {
  auto profile = UserProfile::fromJson(profileRow());
  EXPECT_EQ(profile.schoolStudyLevelData(), SchoolStudyLevel::secondary2);
  EXPECT_EQ(profile.schoolCursusData(), SchoolCursus::general);
  EXPECT_EQ(profile.countryData()->nameFr(), "France");
  // Equal addresses: the profile refers to the shared programme and holds no copy.
  EXPECT_EQ(&profile.schoolProgram(), &SchoolProgram::forCountryCode("FR"));

  // Gives back unknown keys unchanged, so a lookup with a different key would show up in the
  // resulting text.
  auto translate = [](std::string_view key) {
    return key == "profile_settings_unknown" ? std::string("Inconnu") : std::string(key);
  };
  struct Case {
    std::function<void(Json&)> change;
    const char* language;
    const char* text;
  };
  // The usual form is track and class in lower case. Without a track the level takes its place, as
  // in "lycéen, seconde". If the class is "other", the level stands alone and keeps its capital,
  // even though the track is still set.
  for (const Case& c : {
           Case{[](Json&) {}, "fr", "général, seconde"},
           Case{[](Json&) {}, "en", "general, 2de (year 11)"},
           Case{[](Json& r) { r["school_cursus"] = nullptr; }, "fr", "lycéen, seconde"},
           Case{[](Json& r) { r["school_class"] = "other"; }, "fr", "Lycéen"},
           Case{[](Json& r) {
                  // An unknown level with a known class uses the translated word for unknown, in
                  // lower case like the other first parts.
                  r["school_study_level"] = "phd";
                  r["school_cursus"] = nullptr;
                },
                "fr", "inconnu, seconde"},
           Case{[](Json& r) { r["school_study_level"] = nullptr; }, "fr", "Inconnu"},
           Case{[](Json& r) {
                  // Without a class the same word stands alone, so it keeps its capital.
                  r["school_study_level"] = "phd";
                  r["school_class"] = nullptr;
                },
                "fr", "Inconnu"},
           Case{[](Json& r) {
                  // The class id belongs to the German programme, so the country has to change
                  // with it. The numeral in the level's label is put in lower case as well.
                  r["country"] = "DE";
                  r["school_class"] = "de_klasse_11";
                  r["school_cursus"] = nullptr;
                },
                "de", "sekundarstufe ii, 11. klasse"},
       }) {
    EXPECT_EQ(profileWith(c.change).schoolString(c.language, translate), c.text);
  }
}

TEST(UserProfile, CommunityProfileCompleteness) {
  struct Case {
    std::function<void(Json&)> change;
    bool complete;
  };
  // A profile is complete when it answers what its own programme asks for, so the same fields can
  // be enough in one country and not in another.
  for (const Case& c : {
           Case{[](Json&) {}, true},
           Case{[](Json& r) {
                  // This level has no tracks in France, so the track left over from the sample row
                  // does no harm.
                  r["school_study_level"] = "secondary1";
                  r["school_class"] = "sixth";
                },
                true},
           Case{[](Json& r) { r["country"] = nullptr; }, false},
           Case{[](Json& r) {
                  // Students also need a field of study, and the sample row has none; the next
                  // case adds it.
                  r["school_study_level"] = "student";
                  r["school_class"] = "master";
                },
                false},
           Case{[](Json& r) {
                  r["school_study_level"] = "student";
                  r["school_class"] = "master";
                  r["study_field_topic_id"] = 4;
                },
                true},
           Case{[](Json& r) {
                  // Choosing "other" counts as an answer for both the class and the track.
                  r["school_class"] = "other";
                  r["school_cursus"] = "other";
                },
                true},
           Case{[](Json& r) { r["school_class"] = "sixth"; }, false},  // not a class of that level
           Case{[](Json& r) { r["school_cursus"] = nullptr; }, false},
           Case{[](Json& r) {
                  // Switzerland has regions, so a missing one leaves the profile incomplete.
                  r["country"] = "CH";
                  r["school_region"] = nullptr;
                },
                false},
           Case{[](Json& r) {
                  // The class must come from the Swiss programme: the sample's French class id
                  // would not be found there.
                  r["country"] = "CH";
                  r["school_region"] = "CH-GE";
                  r["school_class"] = "ch_sec2_1";
                },
                true},
           Case{[](Json& r) {
                  // The region "other" is a valid answer although it resolves to the country's own
                  // programme.
                  r["country"] = "CH";
                  r["school_region"] = "other";
                  r["school_class"] = "ch_sec2_1";
                },
                true},
           Case{[](Json& r) {
                  // The generic programme offers no classes or tracks, so leaving both empty is
                  // complete.
                  r["country"] = "LU";
                  r["school_class"] = nullptr;
                  r["school_cursus"] = nullptr;
                },
                true},
       }) {
    // The row is built here and not through profileWith, so that it can be printed when a case
    // fails.
    Json row = profileRow();
    c.change(row);
    EXPECT_EQ(UserProfile::fromJson(row).isCommunityProfileComplete(), c.complete) << row.dump();
  }
}

TEST(UserProfile, CopyWithPatchesFieldsAndSetsNulls) {
  auto profile = UserProfile::fromJson(profileRow());
  // A typed empty optional means that the field is to be emptied, while a field left out keeps its
  // value. So email and timeSpentByDay are cleared and firstName stays.
  auto patched = profile.copyWith({.email = std::optional<std::string>{},
                                   .followingLearningDays = 4,
                                   .timeSpentByDay = std::optional<TimeSpentWeek>{}});
  EXPECT_FALSE(patched.email().has_value());
  EXPECT_EQ(patched.followingLearningDays(), 4);
  EXPECT_FALSE(patched.timeSpentByDay().has_value());
  EXPECT_EQ(patched.firstName(), "Inès");
  EXPECT_EQ(patched.notifsConfig()->reminders(), true);
  // The copy is a separate object: the profile it was made from still has its 3 days.
  EXPECT_EQ(profile.followingLearningDays(), 3);
}

TEST(SmallProfileValues, AdvertisingIdsAndSettingsRows) {
  // Ids that are not set are written as null keys, so the output has the same four keys in the
  // same order whichever ids are known.
  EXPECT_EQ((AdvertisingIds{.idfa = "a", .idfv = "v"}).toJson().dump(),
            R"({"idfa":"a","idfv":"v","gps_ad_id":null,"android_id":null})");

  int taps = 0;
  auto value = ProfileSettingsSection::valueRow("Langue", "Français", [&taps] { ++taps; });
  EXPECT_TRUE(value.hasChevron());
  EXPECT_TRUE(value.isBold);
  // A value row shows its chevron only if it has an action to run.
  auto withoutAction = ProfileSettingsSection::valueRow("Langue", "Français", nullptr);
  EXPECT_FALSE(withoutAction.hasChevron());
  // An account row has no chevron here even though it has an action, and the last argument marks
  // it as destructive.
  auto deletion = ProfileSettingsSection::accountRow(
      "Supprimer", [] {}, true);
  EXPECT_FALSE(deletion.hasChevron());
  EXPECT_FALSE(deletion.isBold);
  EXPECT_TRUE(deletion.isDestructive);
  ProfileSettingsSectionGroup group{.title = std::nullopt, .sections = {value, deletion}};
  // The row is called through the group, and its action still reaches the same counter because
  // taps was captured by reference.
  group.sections[0].onTap();
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace quorvel
