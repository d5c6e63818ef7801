/*
 * Checks the creation status codes, the status of a sheet's four parts with the progress rows
 * derived from it, and the recorded generation times. The four codes are strict: a missing,
 * non-numeric or unknown one throws. Generation times are lenient, and whatever cannot be read is
 * dropped. The table in the middle fixes how the content and metadata statuses combine into a
 * count and three rows.
 */
#include "app/lib/domains/shared/models/review_sheet_status.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/models/generation_times.hpp"

namespace quorvel {
namespace {

using CS = CreationStatus;
using Row = RowTextProgressionBlockStatus;

// The codes are stored values and do not follow the order of the enumeration: failed is 0 and
// notStarted is 1. A cast between code and enumerator would be wrong, so the conversion functions
// must be used.
TEST(CreationStatus, CodesAreNotTheDeclarationIndex) {
  struct Case {
    CS status;
    std::int64_t code;
  };
  for (const Case& c : {Case{CS::notStarted, 1}, Case{CS::inProgress, 2}, Case{CS::done, 3}, Case{CS::failed, 0}}) {
    EXPECT_EQ(code(c.status), c.code);
    EXPECT_EQ(creationStatusFromCode(c.code), c.status);
    EXPECT_EQ(ReviewSheetStatus::getSheetStatusFromInt(c.code), c.status);
  }
  // The same kind of unknown code has two outcomes: creationStatusFromCode returns empty,
  // getSheetStatusFromInt throws.
  EXPECT_EQ(creationStatusFromCode(4), std::nullopt);
  EXPECT_THROW(ReviewSheetStatus::getSheetStatusFromInt(-1), JsonReadError);
  EXPECT_EQ(enumToString(CS::done), "CreationStatus.done");
}

TEST(CreationStatus, IconIsABadgeWhenSettledAndASpinnerOtherwise) {
  EXPECT_EQ(icon(CreationStatus::done),
            (CreationStatusIcon{.circleColor = 0xFF7BE894, .glyphAsset = "lib/domains/shared/assets/images/icons/check.svg"}));
  EXPECT_EQ(icon(CreationStatus::failed),
            (CreationStatusIcon{.circleColor = 0xFFEC4726, .glyphAsset = "lib/domains/shared/assets/images/icons/close.svg"}));
  for (auto status : {CreationStatus::notStarted, CreationStatus::inProgress}) {
    // A spinner has no glyph, so the asset path must be empty and a caller should look at
    // isSpinner first.
    EXPECT_TRUE(icon(status).isSpinner);
    EXPECT_TRUE(icon(status).glyphAsset.empty());
  }
}

TEST(ReviewSheetStatus, ReadsAndWritesTheFourCodes) {
  // The two unsettled parts have different codes, so swapping training and memo cards would be
  // noticed.
  const Json row = Json::parse(R"({"content": 3, "metadata": 3, "training": 1, "memo_cards": 0})");
  auto status = ReviewSheetStatus::fromJson(row);
  EXPECT_EQ(status, ReviewSheetStatus(CS::done, CS::done, CS::notStarted, CS::failed));
  EXPECT_EQ(status.toJson().dump(), row.dump());

  EXPECT_THROW(ReviewSheetStatus::fromJson(Json::parse(R"({"content": 3, "metadata": 3, "training": 1})")),
               JsonReadError);
  // A status given as the text "3" is refused, not converted.
  EXPECT_THROW(
      ReviewSheetStatus::fromJson(Json::parse(R"({"content": "3", "metadata": 3, "training": 1, "memo_cards": 0})")),
      JsonReadError);

  auto changed = status.copyWith({.training = CS::inProgress});
  EXPECT_EQ(changed, ReviewSheetStatus(CS::done, CS::done, CS::inProgress, CS::failed));
}

// Statuses of content and metadata, then the count and the three rows they must produce.
struct StepCase {
  CS content;
  CS metadata;
  int count;
  Row analysis;
  Row creation;
  Row formatting;
};

class ProgressRows : public ::testing::TestWithParam<StepCase> {};

TEST_P(ProgressRows, FollowContentAndMetadata) {
  const auto& c = GetParam();
  // Training changes between the runs and the expectations do not, so progress must not depend on
  // it.
  for (CS training : {CS::notStarted, CS::failed}) {
    ReviewSheetStatus status(c.content, c.metadata, training, CS::done);
    EXPECT_EQ(status.progressionCount(), c.count);
    EXPECT_EQ(status.progressionSteps().size(), 3u);
    EXPECT_EQ(status.subjectAnalysisStep(), c.analysis);
    EXPECT_EQ(status.sheetCreationStep(), c.creation);
    EXPECT_EQ(status.contentFormattingStep(), c.formatting);
  }
}

// In these cases done content adds 2 to the count and done metadata adds 1: 2 + 0 = 2, 0 + 1 = 1,
// 2 + 1 = 3. The analysis row follows the metadata. The creation row follows the content, except
// that failed metadata turns it into an error even when the content is done, as the last case
// shows. Formatting succeeds only when both are done and fails as soon as either has failed;
// otherwise it is pending.
INSTANTIATE_TEST_SUITE_P(
    ReviewSheetStatus, ProgressRows,
    ::testing::Values(StepCase{CS::notStarted, CS::notStarted, 0, Row::pending, Row::pending, Row::pending},
                      StepCase{CS::notStarted, CS::inProgress, 0, Row::loading, Row::pending, Row::pending},
                      StepCase{CS::inProgress, CS::done, 1, Row::success, Row::loading, Row::pending},
                      StepCase{CS::done, CS::inProgress, 2, Row::loading, Row::success, Row::pending},
                      StepCase{CS::done, CS::done, 3, Row::success, Row::success, Row::success},
                      StepCase{CS::failed, CS::done, 1, Row::success, Row::error, Row::error},
                      StepCase{CS::done, CS::failed, 2, Row::error, Row::error, Row::error}));

TEST(GenerationTimes, NonObjectsAreEmptyAndMalformedPartsAreDropped) {
  for (const Json& value : {Json(nullptr), Json::array(), Json("x")}) {
    EXPECT_EQ(GenerationTimes::fromJson(value), GenerationTimes::empty());
  }
  // Each part has a different fault: a start time that is a number, a quiz that is not an object,
  // metadata that is an array, and a time that is text but not a date.
  auto times = GenerationTimes::fromJson(Json::parse(R"({"quizzes": {"q1": {"started_at": 5}, "q2": 3},
                                                         "metadata": [], "podcast": {"suspect_at": "x"}})"));
  ASSERT_EQ(times.quizzes().size(), 1u);
  // Only the bad start time is dropped; the entry for q1 remains with both times empty.
  EXPECT_EQ(times.quiz("q1"), GenerationTimeEntry(std::nullopt, std::nullopt));
  EXPECT_FALSE(times.quiz("q2").has_value());
  EXPECT_FALSE(times.metadata().has_value());
  EXPECT_FALSE(times.podcast()->suspectAtDate().has_value());
  // The text "x" is written back unchanged although it gives no date, because times are kept as
  // text and parsed on request. The empty q1 entry is also kept.
  EXPECT_EQ(times.toJson().dump(), R"({"podcast":{"suspect_at":"x"},"quizzes":{"q1":{}}})");
  EXPECT_EQ(GenerationTimes::empty().toJson().dump(), "{}");
  // An empty quiz map is left out, so it writes the same as no quizzes at all.
  EXPECT_EQ(GenerationTimes::fromJson(Json::parse(R"({"quizzes": {}})")).toJson().dump(), "{}");
}

TEST(GenerationTimes, EqualityAndHashIgnoreQuizOrder) {
  auto a = GenerationTimes::fromJson(Json::parse(
      R"({"content": {"started_at": "s", "suspect_at": "2025-01-01T00:05:00Z"},
          "quizzes": {"q1": {"started_at": "1"}, "q2": {"started_at": "2"}}})"));
  // The same data as above with the quizzes and the keys of the content in another order.
  auto b = GenerationTimes::fromJson(Json::parse(
      R"({"quizzes": {"q2": {"started_at": "2"}, "q1": {"started_at": "1"}},
          "content": {"suspect_at": "2025-01-01T00:05:00Z", "started_at": "s"}})"));
  // Differs from the first only in the start time of q2, "3" instead of "2".
  auto c = GenerationTimes::fromJson(Json::parse(
      R"({"content": {"started_at": "s", "suspect_at": "2025-01-01T00:05:00Z"},
          "quizzes": {"q1": {"started_at": "1"}, "q2": {"started_at": "3"}}})"));
  EXPECT_EQ(a, b);
  // Equal values must have equal hashes, or a hashed container could fail to find a stored entry.
  // The hash must therefore not depend on quiz order.
  EXPECT_EQ(std::hash<GenerationTimes>{}(a), std::hash<GenerationTimes>{}(b));
  EXPECT_NE(a, c);
  EXPECT_EQ(a.content()->suspectAtDate(), tk::DateTime::utc(2025, 1, 1, 0, 5));
}

}  // namespace
}  // namespace quorvel
