/*
 * Checks how a ReviewSheet is read from a JSON row, written back, copied, merged and summarised.
 * Tests of reading start from a shared sample row, usually altered through rowWith, and then look
 * at the getters or at toJson. The fixture fixes the zone and the clock and captures analytics
 * errors and log lines, so results that depend on now are exact and a defect in a row can be
 * matched with its number of reports. Two parameterised suites separate the defects that still
 * give a sheet from those that make fromJson throw.
 */
#include "app/lib/domains/shared/models/review_sheet.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "app/test/support/sheet_rows.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct ReviewSheetTest : ::testing::Test {
  // Paris is one hour ahead of UTC in January, so a local time written without conversion would
  // differ from the expected UTC text: the clock's start, 00:00 UTC, is 01:00 here.
  tk::LocalZone::Override zone{"Europe/Paris"};
  tk::FakeClock clock;
  // Built on clock, so it must stay declared after it: members are constructed in this order and
  // destroyed in reverse.
  tk::EventLoop loop{clock};
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;

  // The change works on a fresh row for one call, so cases cannot affect one another. It gets the
  // whole row by reference and may even replace it, as the not_an_object case does.
  static Json rowWith(const std::function<void(Json&)>& change) {
    Json row = testing::sheetRow();
    change(row);
    return row;
  }
};

TEST_F(ReviewSheetTest, ARowRoundTripsWithItsKeysInOrderAndCreatedAtByteForByte) {
  const Json row = testing::sheetRow();
  const ReviewSheet sheet = ReviewSheet::fromJson(row);
  const Json written = sheet.toJson();

  // Comparing the dumped texts rather than the values makes the order of the keys part of the
  // check.
  EXPECT_EQ(written.dump(), testing::writtenSheetRow().dump());
  // created_at is carried as text, so its microseconds and its +00:00 survive. updated_at, in
  // contrast, is parsed and written anew in UTC.
  EXPECT_EQ(written["created_at"].get<std::string>(), "2025-03-01T10:00:00.123456+00:00");
  // The author is reduced to authorName on reading and is not written back, so the output holds
  // less than the sheet does.
  EXPECT_FALSE(written.contains("author"));
  EXPECT_EQ(written.size(), 27u);
  EXPECT_EQ(sheet.authorName(), "Alix Martin");
  EXPECT_THAT(analytics.errors(), IsEmpty());
  EXPECT_THAT(console.lines(), IsEmpty());

  // The general encoder takes models, nested in containers too.
  const Json cache = std::vector<ReviewSheet>{sheet, sheet};
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[1], written);

  // Reading from a row the caller gives away yields the same sheet.
  Json movable = row;
  EXPECT_EQ(ReviewSheet::fromJson(std::move(movable)).toJson().dump(), written.dump());
}

TEST_F(ReviewSheetTest, WrittenDatesUseTheExtendedFormWithFractions) {
  auto sheet = ReviewSheet::fromJson(rowWith([](Json& row) {
    row["updated_at"] = "2025-03-02T09:30:00+01:00";
    row["last_opened_at"] = "2025-07-01T12:00:00.000001Z";
  }));
  // 09:30 at +01:00 is the instant 08:30 UTC. Three fraction digits are written even when they are
  // zero; the next check shows six when there are microseconds.
  EXPECT_EQ(sheet.toJson()["updated_at"], "2025-03-02T08:30:00.000Z");
  EXPECT_EQ(sheet.toJson()["last_opened_at"], "2025-07-01T12:00:00.000001Z");
}

// One tolerated defect: change damages the sample row, check looks at the sheet that still
// results, and reports is the exact number of analytics errors expected. The name ends up in the
// test's name, so it must be unique and made of letters, digits and underscores.
struct DefaultCase {
  const char* name;
  std::function<void(Json&)> change;
  std::function<void(const ReviewSheet&)> check;
  int reports;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class ReviewSheetDefaults : public ReviewSheetTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ReviewSheetDefaults, ReadsWithoutFailing) {
  const auto& c = GetParam();
  auto sheet = ReviewSheet::fromJson(rowWith(c.change));
  c.check(sheet);
  EXPECT_EQ(analytics.errors().size(), static_cast<std::size_t>(c.reports));
}

// A missing name or created_at and a category of the wrong type fall back with one report, while
// the other cases fall back silently. Absent and zero are different things for
// community_saves_count: without the key the sheet counts 1, but an explicit 0 stays 0.
INSTANTIATE_TEST_SUITE_P(
    ReviewSheet, ReviewSheetDefaults,
    ::testing::Values(
        DefaultCase{"no_saves_count", [](Json& r) { r.erase("community_saves_count"); },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.communitySavesCount(), 1); }, 0},
        DefaultCase{"zero_saves_count", [](Json& r) { r["community_saves_count"] = 0; },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.communitySavesCount(), 0); }, 0},
        DefaultCase{"no_is_public", [](Json& r) { r.erase("is_public"); },
                    [](const ReviewSheet& s) { EXPECT_FALSE(s.isPublic()); }, 0},
        DefaultCase{"no_name", [](Json& r) { r.erase("name"); }, [](const ReviewSheet& s) { EXPECT_EQ(s.name(), ""); },
                    1},
        DefaultCase{"no_created_at", [](Json& r) { r.erase("created_at"); },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.toJson()["created_at"], ""); }, 1},
        DefaultCase{"category_number", [](Json& r) { r["category"] = 5; },
                    [](const ReviewSheet& s) { EXPECT_FALSE(s.category().has_value()); }, 1},
        DefaultCase{"no_category", [](Json& r) { r.erase("category"); },
                    [](const ReviewSheet& s) { EXPECT_FALSE(s.category().has_value()); }, 0},
        DefaultCase{"creation_config_text", [](Json& r) { r["creation_config"] = "fr"; },
                    [](const ReviewSheet& s) { EXPECT_TRUE(s.toJson()["creation_config"].is_null()); }, 0},
        DefaultCase{"no_generation_times", [](Json& r) { r.erase("status_generation_times"); },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.statusGenerationTimes(), GenerationTimes::empty()); }, 0},
        DefaultCase{"quiz_without_id",
                    [](Json& r) {
                      // The broken quiz is a copy, so the good one keeps its id. Two entries go in
                      // and one comes out: an entry that cannot be read is dropped without failing
                      // the list or being reported.
                      Json broken = r["quizzes"][0];
                      broken.erase("id");
                      r["quizzes"].push_back(broken);
                    },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.quizzes().size(), 1u); }, 0},
        DefaultCase{"memo_group_not_object", [](Json& r) { r["memo_cards"].push_back(3); },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.memoCardsGroups().size(), 1u); }, 0},
        DefaultCase{"null_path_element",
                    [](Json& r) {
                      // Path elements that are not text are converted instead of dropped, so null
                      // becomes the four letters "null" and 3 becomes "3", and positions are kept.
                      r["img_source_path"] = Json::array({nullptr, "a", 3});
                    },
                    [](const ReviewSheet& s) { EXPECT_THAT(s.imgSourcePaths(), ElementsAre("null", "a", "3")); }, 0},
        DefaultCase{"author_firstname_padded",
                    [](Json& r) {
                      // The spelling firstname is accepted too. The name is trimmed, and an empty
                      // last name adds no trailing space.
                      r["author"] = {{"firstname", "  Lou  "}, {"last_name", ""}};
                    },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.authorName(), "Lou"); }, 0},
        DefaultCase{"author_all_empty",
                    [](Json& r) {
                      // A part made of spaces counts as empty. With both parts empty the result is
                      // no name at all, not an empty string.
                      r["author"] = {{"first_name", " "}, {"lastname", ""}};
                    },
                    [](const ReviewSheet& s) { EXPECT_FALSE(s.authorName().has_value()); }, 0},
        DefaultCase{"author_last_only",
                    [](Json& r) {
                      // A null first name is skipped, unlike a null path element, so the result is
                      // "Roy" without a leading space or the word null.
                      r["author"] = {{"first_name", nullptr}, {"lastname", "Roy"}};
                    },
                    [](const ReviewSheet& s) { EXPECT_EQ(s.authorName(), "Roy"); }, 0},
        DefaultCase{"author_not_object", [](Json& r) { r["author"] = "Alix"; },
                    [](const ReviewSheet& s) { EXPECT_FALSE(s.authorName().has_value()); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReviewSheetTest, WithoutUpdatedAtTheCurrentTimeIsUsedAndWrittenBack) {
  auto sheet = ReviewSheet::fromJson(rowWith([](Json& row) { row.erase("updated_at"); }));
  // The clock stands still during the test, so the time taken inside fromJson equals the one read
  // here.
  EXPECT_EQ(sheet.updatedAt(), clock.nowLocal());
  // A local value is written with its zone: a zoneless text would be read as UTC.
  EXPECT_EQ(sheet.toJson()["updated_at"], "2025-01-01T00:00:00.000Z");
  // A missing updated_at is an accepted case and goes unreported, whereas a missing created_at
  // counts as one error.
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

// One defect that makes the whole read throw. The reports field tells how many analytics errors
// must have been recorded by the time the exception gets out.
struct FailureCase {
  const char* name;
  std::function<void(Json&)> change;
  int reports;
};

class ReviewSheetFailures : public ReviewSheetTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReviewSheetFailures, FailTheReadAfterTheirReports) {
  EXPECT_THROW(ReviewSheet::fromJson(rowWith(GetParam().change)), JsonReadError);
  // Checked after the exception was caught, so a case with 0 proves that the read failed without a
  // report.
  EXPECT_EQ(analytics.errors().size(), static_cast<std::size_t>(GetParam().reports));
}

// Bad ids, sources and lists are reported once before the throw; bad statuses, metadata and dates
// throw unreported. Types are strict: 4.0 is refused as a source although it equals 4. A list
// field that is null, absent or an object fails the read, while a bad element inside quizzes or
// memo_cards is merely dropped, as the cases of ReviewSheetDefaults show.
INSTANTIATE_TEST_SUITE_P(
    ReviewSheet, ReviewSheetFailures,
    ::testing::Values(FailureCase{"no_id", [](Json& r) { r.erase("id"); }, 1},
                      FailureCase{"folder_id_text", [](Json& r) { r["folder_id"] = "7"; }, 1},
                      FailureCase{"source_double", [](Json& r) { r["source"] = 4.0; }, 1},
                      FailureCase{"no_status", [](Json& r) { r.erase("status"); }, 0},
                      FailureCase{"status_without_memo_cards", [](Json& r) { r["status"].erase("memo_cards"); }, 0},
                      FailureCase{"status_unknown_code", [](Json& r) { r["status"]["training"] = 4; }, 0},
                      FailureCase{"metadata_list", [](Json& r) { r["metadata"] = Json::array(); }, 0},
                      FailureCase{"metadata_number_type", [](Json& r) { r["metadata"]["content_type"] = 1; }, 0},
                      FailureCase{"memo_cards_null", [](Json& r) { r["memo_cards"] = nullptr; }, 1},
                      FailureCase{"quizzes_absent", [](Json& r) { r.erase("quizzes"); }, 1},
                      FailureCase{"paths_object", [](Json& r) { r["user_image_paths"] = Json::object(); }, 1},
                      FailureCase{"updated_at_not_iso", [](Json& r) { r["updated_at"] = "yesterday"; }, 0},
                      FailureCase{"last_opened_at_number", [](Json& r) { r["last_opened_at"] = 5; }, 0},
                      FailureCase{"last_opened_at_not_iso", [](Json& r) { r["last_opened_at"] = "03/03"; }, 0},
                      FailureCase{"not_an_object", [](Json& r) { r = Json::array(); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The category is a separate first argument because it is taken as given, empty included. The
// other fields come in a set of changes where a field left out keeps its value.
TEST_F(ReviewSheetTest, CopyWithTakesTheCategoryExactlyAsPassed) {
  const auto sheet = ReviewSheet::fromJson(testing::sheetRow());
  // Moves now away from the time at which the sheet was read, so the updatedAt check below needs
  // the time of the copy.
  clock.advance(std::chrono::hours(1));

  // Passing nullopt clears the category even though just a new name was wanted.
  auto renamed = sheet.copyWith(std::nullopt, {.name = "Nouveau"});
  EXPECT_EQ(renamed.name(), "Nouveau");
  EXPECT_FALSE(renamed.category().has_value());
  EXPECT_EQ(renamed.updatedAt(), clock.nowLocal());

  // To keep the category, a caller has to hand back the current one.
  auto kept = sheet.copyWith(sheet.category(), {.name = "Nouveau"});
  EXPECT_EQ(kept.category(), "Histoire");

  auto nulled = sheet.copyWith(std::optional<std::string>{}, {});
  EXPECT_FALSE(nulled.category().has_value());

  // An updatedAt given by the caller wins over the current time that copyWith would otherwise set.
  const auto at = tk::DateTime::utc(2024, 5, 1);
  auto stamped = sheet.copyWith(sheet.category(), {.folderId = 9, .updatedAt = at});
  EXPECT_EQ(stamped.updatedAt(), at);
  EXPECT_EQ(stamped.folderId(), 9);
  // Everything not passed is kept, the fixed fields included.
  EXPECT_EQ(stamped.createdAt(), sheet.createdAt());
  EXPECT_EQ(stamped.content(), sheet.content());
  EXPECT_EQ(stamped.coachConversationId(), "c-9");
  EXPECT_EQ(stamped.authorName(), "Alix Martin");
}

TEST_F(ReviewSheetTest, MergeKeepsTheNewestLastOpenedAt) {
  const auto fresh = ReviewSheet::fromJson(testing::sheetRow());  // opened 2025-03-03T18:00Z
  // This copy also loses its category and gets an updatedAt in the year 2000, so the merge would
  // be caught if it took more than lastOpenedAt from it.
  const auto laterLocal = fresh.copyWith(
      std::nullopt, {.lastOpenedAt = tk::DateTime::utc(2025, 3, 4), .updatedAt = tk::DateTime::utc(2000)});
  const auto earlierLocal = fresh.copyWith(std::nullopt, {.lastOpenedAt = tk::DateTime::utc(2025, 3, 1)});

  auto merged = fresh.mergeLastOpenedAtFrom(&laterLocal);
  EXPECT_EQ(merged.lastOpenedAt(), tk::DateTime::utc(2025, 3, 4));
  EXPECT_EQ(merged.category(), "Histoire");
  // Merging does not count as an edit: updatedAt stays that of fresh, neither the local copy's
  // date nor the current time.
  EXPECT_EQ(merged.updatedAt(), fresh.updatedAt());

  // An older local date, 1 March against 3 March, changes nothing, and neither does a null
  // pointer, which stands for having no local copy.
  EXPECT_EQ(fresh.mergeLastOpenedAtFrom(&earlierLocal).toJson(), fresh.toJson());
  EXPECT_EQ(fresh.mergeLastOpenedAtFrom(nullptr).toJson(), fresh.toJson());

  // A missing date loses to a present one on either side, and of two dates the later wins
  // whichever comes first.
  const auto a = tk::DateTime::utc(2025, 1, 1);
  const auto b = tk::DateTime::utc(2025, 1, 2);
  EXPECT_EQ(ReviewSheet::newestLastOpenedAt(std::nullopt, b), b);
  EXPECT_EQ(ReviewSheet::newestLastOpenedAt(a, std::nullopt), a);
  EXPECT_EQ(ReviewSheet::newestLastOpenedAt(a, b), b);
  EXPECT_EQ(ReviewSheet::newestLastOpenedAt(b, a), b);
  // Equal instants give b, whatever its representation.
  EXPECT_FALSE(ReviewSheet::newestLastOpenedAt(a, a.toLocal())->isUtc());
}

// The codes 7 and 0 have no source of their own and fall back to fromAi, yet source() still
// returns the raw number, so the code is not lost. The event name of the coach source is spelled
// unlike the others and has to be matched exactly.
TEST_F(ReviewSheetTest, SourceCodesMapAsTheSourceTableSays) {
  struct Row {
    std::int64_t code;
    ReviewSheetSource source;
    std::string_view event;
  };
  for (const Row& row :
       {Row{1, ReviewSheetSource::fromScan, "fromScan"}, Row{2, ReviewSheetSource::fromScratch, "fromScratch"},
        Row{3, ReviewSheetSource::fromAi, "fromAi"}, Row{4, ReviewSheetSource::fromDoc, "fromDoc"},
        Row{5, ReviewSheetSource::fromImg, "fromImg"}, Row{6, ReviewSheetSource::fromPredefined, "fromPredefined"},
        Row{10, ReviewSheetSource::fromCoach, "FROM_COACH"}, Row{7, ReviewSheetSource::fromAi, "fromAi"},
        Row{0, ReviewSheetSource::fromAi, "fromAi"}}) {
    auto sheet = ReviewSheet::fromJson(rowWith([&](Json& r) { r["source"] = row.code; }));
    EXPECT_EQ(sheet.sourceData(), row.source) << row.code;
    EXPECT_EQ(eventName(sheet.sourceData()), row.event) << row.code;
    EXPECT_EQ(sheet.source(), row.code);
  }
  EXPECT_EQ(icon(ReviewSheetSource::fromImg), icon(ReviewSheetSource::fromScan));
  auto coach = ReviewSheet::fromJson(rowWith([](Json& r) { r["source"] = 10; }));
  // A sheet from the coach counts as made by AI although its sourceData is fromCoach and not
  // fromAi.
  EXPECT_TRUE(coach.isFromAi());
  EXPECT_FALSE(coach.isFromScratch());
  // ElementsAre checks the order too: the image path comes before the file path.
  EXPECT_THAT(ReviewSheet::fromJson(testing::sheetRow()).allSourcePaths(),
              ElementsAre("img/a-img.jpeg", "files/b-file.pdf"));
}

TEST_F(ReviewSheetTest, CreationConfigGivesLanguageAndSize) {
  struct Row {
    Json config;
    std::optional<Language> language;
    std::optional<SheetSize> size;
  };
  // Language and size are read independently, so an unknown size such as "huge" leaves the
  // language "it" intact. Matching is exact: "FR" in capitals gives no language, and a size that
  // is a number gives no size.
  for (const Row& row :
       {Row{nullptr, std::nullopt, std::nullopt}, Row{{{"size", "large"}}, std::nullopt, SheetSize::large},
        Row{{{"size", "huge"}, {"target_lang", "it"}}, Language::it, std::nullopt},
        Row{{{"target_lang", "FR"}, {"size", 2}}, std::nullopt, std::nullopt}}) {
    auto sheet = ReviewSheet::fromJson(rowWith([&](Json& r) { r["creation_config"] = row.config; }));
    EXPECT_EQ(sheet.creationLanguage(), row.language) << row.config;
    EXPECT_EQ(sheet.creationSize(), row.size) << row.config;
  }
  EXPECT_FALSE(ReviewSheet::fromJson(testing::sheetRow()).isLatexContent());
  auto latex = ReviewSheet::fromJson(rowWith([](Json& r) { r["metadata"] = {{"content_type", "latex"}}; }));
  EXPECT_TRUE(latex.isLatexContent());
  // An empty metadata object is accepted and is written back with the default content type,
  // whereas a list in its place makes the read fail.
  auto empty = ReviewSheet::fromJson(rowWith([](Json& r) { r["metadata"] = Json::object(); }));
  EXPECT_EQ(empty.toJson()["metadata"], (Json{{"content_type", "markdown"}}));
}

TEST_F(ReviewSheetTest, PlaceholderEmptySheetAndFeedItem) {
  auto pending = ReviewSheet::pendingCreation(3, "Brouillon", 4);
  // The placeholder carries -1 as its id, so code that handles sheets by id must expect this
  // value.
  EXPECT_EQ(pending.id(), -1);
  EXPECT_EQ(pending.createdAt(), "2025-01-01T00:00:00.000Z");  // an instant, with its zone
  EXPECT_EQ(pending.content(), "");
  EXPECT_EQ(pending.categoryOrder(), 0);
  EXPECT_FALSE(pending.category().has_value());
  EXPECT_EQ(pending.status(), ReviewSheetStatus::fake());
  // Even a placeholder writes the full set of 27 keys, as many as a sheet read from a row.
  EXPECT_EQ(pending.toJson().size(), 27u);

  auto fake = ReviewSheet::fake();
  // The raw code 0 matches no source, so sourceData falls back to fromAi.
  EXPECT_EQ(fake.source(), 0);
  EXPECT_EQ(fake.sourceData(), ReviewSheetSource::fromAi);
  // An empty text, not a missing value: the fake sheet differs here from the pending one.
  EXPECT_EQ(fake.category(), "");

  // The feed reader is more lenient than fromJson. This row has no status, quizzes or name, yet it
  // gives a sheet without a report. A null source becomes 3, and the sheet is public although the
  // row does not say so.
  auto feed = ReviewSheet::fromCommunityFeedJson(
      Json{{"id", 5}, {"source", nullptr}, {"author_first_name", "  Zoé "}, {"community_saves_count", 8}});
  EXPECT_EQ(feed.source(), 3);
  EXPECT_EQ(feed.name(), "");
  EXPECT_EQ(feed.authorName(), "Zoé");
  EXPECT_TRUE(feed.isPublic());
  EXPECT_EQ(feed.communitySavesCount(), 8);
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

// Builds a quiz row in which the first learned items have learning_status 2, which counts as
// learned, and the rest have 1. For example quiz("a", 4, 1) gives the statuses 2, 1, 1, 1, hence a
// progression of 0.25.
Json quiz(const std::string& id, int items, int learned) {
  Json list = Json::array();
  for (int i = 0; i < items; ++i) {
    list.push_back({{"id", "i" + std::to_string(i)},
                    {"question", "?"},
                    {"learning_status", i < learned ? 2 : 1},
                    {"answers", Json::array()}});
  }
  return {{"id", id}, {"type", 1}, {"items", list}, {"items_count", items}, {"creation_status", 3}};
}

// Progression is the learned share of the first quiz: with 2 of 4 learned and a second quiz
// complete it is 0.5, not 4 of 6. The badge needs an acquired first quiz, for which 3 of 4 is
// enough, and rises from master to expert when the second is done as well; 1 of 3 there leaves it
// at master.
TEST_F(ReviewSheetTest, ProgressionAndBadgeFollowTheFirstQuiz) {
  struct Row {
    std::vector<Json> quizzes;
    double percent;
    ProgressionState state;
    QuizBadgeStatus badge;
  };
  for (const Row& row : {
           // With no quiz, or with a quiz without items, the percentage must be 0 and not the
           // result of dividing by zero.
           Row{{}, 0, ProgressionState::empty, QuizBadgeStatus::empty},
           Row{{quiz("a", 0, 0)}, 0, ProgressionState::empty, QuizBadgeStatus::empty},
           Row{{quiz("a", 4, 2), quiz("b", 2, 2)}, 0.5, ProgressionState::inProgress, QuizBadgeStatus::empty},
           Row{{quiz("a", 4, 1)}, 0.25, ProgressionState::notAcquired, QuizBadgeStatus::empty},
           Row{{quiz("a", 4, 3)}, 0.75, ProgressionState::acquired, QuizBadgeStatus::master},
           Row{{quiz("a", 2, 2)}, 1, ProgressionState::acquired, QuizBadgeStatus::master},
           Row{{quiz("a", 2, 2), quiz("b", 3, 3)}, 1, ProgressionState::acquired, QuizBadgeStatus::expert},
           Row{{quiz("a", 2, 2), quiz("b", 3, 1)}, 1, ProgressionState::acquired, QuizBadgeStatus::master},
       }) {
    // An empty vector becomes an empty array, which is a valid list. A row without the quizzes key
    // would throw.
    auto sheet = ReviewSheet::fromJson(rowWith([&](Json& r) { r["quizzes"] = row.quizzes; }));
    EXPECT_DOUBLE_EQ(sheet.progressionPercent(), row.percent);
    EXPECT_EQ(sheet.progressionState(), row.state);
    EXPECT_EQ(sheet.quizBadgeStatus(), row.badge);
  }
}

TEST_F(ReviewSheetTest, GlobalStatusLooksAtMetadataAndContentOnly) {
  using CS = CreationStatus;
  struct Row {
    CS content, metadata, training;
    ReviewSheetGlobalStatus global;
  };
  // A failure in content or metadata wins over done in the other, while a failed training is
  // ignored. Two parts that have not started count as inProgress, so this summary has no value of
  // its own for them.
  for (const Row& row : {Row{CS::done, CS::failed, CS::done, ReviewSheetGlobalStatus::failed},
                         Row{CS::failed, CS::done, CS::done, ReviewSheetGlobalStatus::failed},
                         Row{CS::done, CS::done, CS::failed, ReviewSheetGlobalStatus::done},
                         Row{CS::inProgress, CS::done, CS::done, ReviewSheetGlobalStatus::inProgress},
                         Row{CS::notStarted, CS::notStarted, CS::notStarted, ReviewSheetGlobalStatus::inProgress}}) {
    // The status arguments go by position: content, metadata, training, then a fourth part that
    // stays done in these rows.
    auto sheet = ReviewSheet::fake().copyWith(
        std::nullopt, {.status = ReviewSheetStatus(row.content, row.metadata, row.training, CS::done)});
    EXPECT_EQ(sheet.globalStatus(), row.global);
  }
}

TEST_F(ReviewSheetTest, GetFolderFallsBackToAPlaceholder) {
  auto sheet = ReviewSheet::fromJson(testing::sheetRow());  // folder 7
  // The wanted folder is second, so returning the first one of the list would fail.
  std::vector<ReviewSheetFolder> folders{{6, "t", "Autre", "evian", "book"}, {7, "t", "Histoire", "pinky", "book"}};
  EXPECT_EQ(sheet.getFolder(folders).name(), "Histoire");

  // With no match the result still carries the sheet's folder id, 7, so it can be told which
  // folder was meant. Its name is empty and its creation time is the current one.
  auto placeholder = sheet.getFolder({});
  EXPECT_EQ(placeholder.id(), 7);
  EXPECT_EQ(placeholder.name(), "");
  EXPECT_EQ(placeholder.colorInfo(), FolderColor::mimosa);
  EXPECT_EQ(placeholder.iconName(), "folder");
  EXPECT_EQ(placeholder.createdAt(), "2025-01-01T00:00:00.000Z");
}

TEST_F(ReviewSheetTest, ToStringShowsTheContentLengthOnly) {
  auto text = ReviewSheet::fromJson(testing::sheetRow()).toString();
  EXPECT_NE(text.find("ReviewSheet(id: 42, status: ReviewSheetStatus(content: CreationStatus.done"), std::string::npos);
  EXPECT_NE(text.find("content: 28,"), std::string::npos) << text;  // UTF-16 units
  // The length stands in for the text: none of the content may show up in the string.
  EXPECT_EQ(text.find("Le 14 juillet"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
