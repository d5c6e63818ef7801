/*
 * Pins down the rules that turn a sheet's statuses and times into a relaunch button and into
 * feedback after a press. They build on each other: a target is resolved to a tracked generation,
 * its state follows from status, times and the current time, and the button follows from that
 * state. Feedback is then worked out from the button pressed and the outcome of the request.
 * Nothing here needs a loop or a backend, because the current time is passed in as a fixed value
 * and results are compared as plain values.
 */
#include <gtest/gtest.h>

#include "app/lib/domains/shared/managers/relaunch/generation_type.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_button_kind.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_feedback.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_state.hpp"
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"
#include "app/test/support/relaunch_sheets.hpp"

namespace quorvel {
namespace {

using namespace quorvel::testing;
using std::nullopt;

// The other constants lie five minutes on either side of this. Each text has a DateTime twin, the
// text going in as a suspect time and the twin being expected back, so the two must be changed
// together.
const tk::DateTime kNow = tk::DateTime::utc(2025, 3, 1, 10, 0);
const std::string kPast = "2025-03-01T09:55:00Z";
const std::string kFuture = "2025-03-01T10:05:00Z";
const tk::DateTime kFutureTime = tk::DateTime::utc(2025, 3, 1, 10, 5);
const tk::DateTime kPastTime = tk::DateTime::utc(2025, 3, 1, 9, 55);

// Builds the expected value field by field, so it does not depend on the function under test. The
// sheet id is the 12 used by relaunchSheet, and contentFallback is left unset because only
// unfinished metadata carries one.
TrackedGeneration tracked(GenerationType type, CreationStatus status,
                          std::optional<GenerationTimeEntry> timeEntry = nullopt,
                          std::optional<std::string> quizId = nullopt, bool isNotRelaunchable = false) {
  TrackedGeneration generation;
  generation.sheetId = 12;
  generation.type = type;
  generation.status = status;
  generation.timeEntry = std::move(timeEntry);
  generation.quizId = std::move(quizId);
  generation.isNotRelaunchable = isNotRelaunchable;
  return generation;
}

TEST(RelaunchKeyTest, NamesTheGenerationAndItsQuiz) {
  // The quiz id is part of the key because quizzes of one sheet are relaunched independently; the
  // other types appear once per sheet and need no suffix.
  EXPECT_EQ(relaunchKey(12, GenerationType::quiz, "q1"), "12:quiz:q1");
  EXPECT_EQ(relaunchKey(12, GenerationType::content), "12:content");
  EXPECT_EQ(relaunchKey(12, GenerationType::memoCards), "12:memo_cards");
  EXPECT_EQ(RelaunchTarget::quiz("q1").toString(), "RelaunchTarget(quiz:q1)");
  EXPECT_EQ(RelaunchTarget::sheet().toString(), "RelaunchTarget(sheet)");
  EXPECT_EQ(RelaunchTarget::quiz("q1"), RelaunchTarget::quiz("q1"));
  EXPECT_NE(RelaunchTarget::quiz("q1"), RelaunchTarget::quiz("q2"));
}

TEST(RelaunchStateTest, FollowsStatusTimesAndTheRelaunchedAttempt) {
  struct Case {
    const char* name;
    CreationStatus status;
    std::optional<GenerationTimeEntry> entry;
    // Start time remembered from a relaunch, or nullopt if there was none. It matters only when it
    // equals the start time in the entry.
    std::optional<std::string> relaunchStartedAt;
    RelaunchState expected;
  };
  // Done, failed and not started are decided by status alone, whatever the times say. A running
  // generation without an entry is untracked; with one, it is in progress only while its suspect
  // time lies strictly after now, so 10:00 at 10:00 is already stuck, as is a missing or
  // unreadable time. A match with the relaunched attempt overrides this: start "s" with suspect
  // time 09:55 is in progress if "s" was relaunched, but start "t" is stuck.
  const std::vector<Case> cases{
      {"done", CS::done, entry("s", kPast), nullopt, RelaunchDone{}},
      {"failed", CS::failed, entry("s", kFuture), nullopt, RelaunchFailed{}},
      {"not started", CS::notStarted, entry("s", kPast), nullopt, RelaunchUntracked{}},
      {"running without times", CS::inProgress, nullopt, "s", RelaunchUntracked{}},
      {"running before its suspect time", CS::inProgress, entry("s", kFuture), nullopt,
       RelaunchInProgress{kFutureTime}},
      {"running past its suspect time", CS::inProgress, entry("s", kPast), nullopt, RelaunchStuck{}},
      {"suspect time now", CS::inProgress, entry("s", "2025-03-01T10:00:00Z"), nullopt, RelaunchStuck{}},
      {"no suspect time", CS::inProgress, entry("s"), nullopt, RelaunchStuck{}},
      {"unreadable suspect time", CS::inProgress, entry("s", "soon"), nullopt, RelaunchStuck{}},
      {"row still shows the relaunched attempt", CS::inProgress, entry("s", kPast), "s", RelaunchInProgress{kPastTime}},
      {"relaunched attempt without suspect time", CS::inProgress, entry("s"), "s", RelaunchInProgress{nullopt}},
      {"a new attempt after the relaunch", CS::inProgress, entry("t", kPast), "s", RelaunchStuck{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relaunchState(c.status, c.entry, kNow, c.relaunchStartedAt), c.expected) << c.name;
  }
}

TEST(TrackedGenerationTest, ReadsTheGenerationBehindEachTarget) {
  // Metadata has failed, so the sheet target yields metadata although content is running. Each
  // entry has a distinct start time, so a mix-up between entries would break the comparison.
  const auto sheet = relaunchSheet({
      .status = ReviewSheetStatus(CS::inProgress, CS::failed, CS::done, CS::notStarted),
      .times = {.metadata = entry("m"),
                .content = entry("c", kFuture),
                .memoCards = entry("mc"),
                .podcast = entry("p"),
                .quizzes = {{"q1", entry("q")}}},
      .quizzes = {quiz("q1", CS::failed, ReviewSheetQuizFailCode::lackData), quiz("q2", CS::failed)},
  });

  auto metadata = trackedGeneration(sheet, RelaunchTarget::sheet());
  ASSERT_TRUE(metadata);
  auto expectedMetadata = tracked(GenerationType::metadata, CS::failed, entry("m"));
  // The metadata generation takes along the time entry and status of content, which it needs later
  // to decide whether to wait for content.
  expectedMetadata.contentFallback = std::make_pair(std::optional(entry("c", kFuture)), CS::inProgress);
  EXPECT_EQ(*metadata, expectedMetadata);
  EXPECT_EQ(metadata->key(), "12:metadata");
  EXPECT_EQ(metadata->target(), RelaunchTarget::sheet());

  auto memo = trackedGeneration(sheet, RelaunchTarget::memoCards());
  EXPECT_EQ(*memo, tracked(GenerationType::memoCards, CS::notStarted, entry("mc")));

  // The fail code lackData makes a failed quiz not relaunchable, since trying again would not add
  // the data. q2 failed without a code and stays relaunchable.
  auto lacking = trackedGeneration(sheet, RelaunchTarget::quiz("q1"));
  EXPECT_EQ(*lacking, tracked(GenerationType::quiz, CS::failed, entry("q"), "q1", true));
  EXPECT_EQ(lacking->target(), RelaunchTarget::quiz("q1"));
  auto q2 = trackedGeneration(sheet, RelaunchTarget::quiz("q2"));
  EXPECT_FALSE(q2->isNotRelaunchable);
  // A quiz with no time entry is still tracked, just without times. Only an id that the sheet does
  // not have gives no generation at all.
  EXPECT_EQ(q2->timeEntry, nullopt);
  EXPECT_FALSE(trackedGeneration(sheet, RelaunchTarget::quiz("q9")));

  // Without a podcast object the status falls back to not started, but the time entry still comes
  // from the sheet.
  EXPECT_EQ(*trackedGeneration(sheet, RelaunchTarget::podcast()),
            tracked(GenerationType::podcast, CS::notStarted, entry("p")));
  Podcast podcast{.sheetId = 12, .creationStatus = CS::failed, .failCode = PodcastFailCode::lackData};
  EXPECT_TRUE(trackedGeneration(sheet, RelaunchTarget::podcast(), podcast)->isNotRelaunchable);
  // The same failed podcast becomes relaunchable once the code is serverIssue, so it is the code
  // and not the failed status that rules a relaunch out.
  podcast.failCode = PodcastFailCode::serverIssue;
  auto serverIssue = trackedGeneration(sheet, RelaunchTarget::podcast(), podcast);
  EXPECT_EQ(serverIssue->status, CS::failed);
  EXPECT_FALSE(serverIssue->isNotRelaunchable);

  // With metadata done, the sheet target moves on to content, and the result has no fallback:
  // tracked() leaves it unset and the two must be equal.
  const auto described = relaunchSheet(
      {.status = ReviewSheetStatus(CS::failed, CS::done, CS::done, CS::done), .times = {.content = entry("c")}});
  EXPECT_EQ(*trackedGeneration(described, RelaunchTarget::sheet()),
            tracked(GenerationType::content, CS::failed, entry("c")));
}

TEST(TrackedGenerationTest, MetadataWaitsWhileTheContentStillRuns) {
  struct Case {
    const char* name;
    CreationStatus metadata;
    CreationStatus content;
    std::optional<std::string> contentSuspect;
    RelaunchState expected;
  };
  // While content runs and its suspect time is ahead, metadata reports in progress until that
  // time, even if it has itself failed. Metadata in progress since before 09:55 would be stuck on
  // its own, but with content expected until 10:05 it becomes RelaunchInProgress at 10:05. If
  // content is finished, overdue or has no suspect time, metadata's own state counts again: stuck
  // when running, failed when failed.
  const std::vector<Case> cases{
      {"stuck metadata, content before its suspect time", CS::inProgress, CS::inProgress, kFuture,
       RelaunchInProgress{kFutureTime}},
      {"failed metadata, content before its suspect time", CS::failed, CS::inProgress, kFuture,
       RelaunchInProgress{kFutureTime}},
      {"content past its suspect time", CS::inProgress, CS::inProgress, kPast, RelaunchStuck{}},
      {"content without suspect time", CS::failed, CS::inProgress, nullopt, RelaunchFailed{}},
      {"content done", CS::inProgress, CS::done, kFuture, RelaunchStuck{}},
      {"content not started", CS::notStarted, CS::notStarted, kFuture, RelaunchUntracked{}},
  };
  for (const auto& c : cases) {
    // Metadata's own suspect time is in the past in every case, so an in-progress result can only
    // come from content.
    const auto sheet =
        relaunchSheet({.status = ReviewSheetStatus(c.content, c.metadata, CS::done, CS::done),
                       .times = {.metadata = entry("m", kPast), .content = entry("c", c.contentSuspect)}});
    EXPECT_EQ(trackedGeneration(sheet, RelaunchTarget::sheet())->relaunchState(kNow, nullopt), c.expected) << c.name;
  }
  // The content generation itself has no such fallback.
  const auto content = relaunchSheet({.status = ReviewSheetStatus(CS::inProgress, CS::done, CS::done, CS::done),
                                      .times = {.content = entry("c", kPast)}});
  EXPECT_EQ(trackedGeneration(content, RelaunchTarget::sheet())->relaunchState(kNow, nullopt),
            RelaunchState(RelaunchStuck{}));
}

TEST(NextRelaunchCheckAtTest, EarliestFutureUntil) {
  const auto t5 = kNow.add(std::chrono::minutes(5));
  const auto t10 = kNow.add(std::chrono::minutes(10));
  // Only in-progress states with a time strictly after now count. Of 09:55, 10:10, none, 10:00 and
  // 10:05, two remain, and 10:05 wins although it is listed after 10:10, so the order of the
  // states does not matter.
  EXPECT_EQ(nextRelaunchCheckAt(
                {RelaunchDone{}, RelaunchInProgress{kPastTime}, RelaunchInProgress{t10}, RelaunchInProgress{nullopt},
                 RelaunchInProgress{kNow}, RelaunchInProgress{t5}, RelaunchStuck{}},
                kNow),
            t5);
  // A time equal to now gives no next check. That state is already due, and returning it would ask
  // for a check at the present moment again.
  EXPECT_EQ(nextRelaunchCheckAt({RelaunchInProgress{kPastTime}, RelaunchInProgress{kNow}, RelaunchFailed{}}, kNow),
            nullopt);
  EXPECT_EQ(nextRelaunchCheckAt({}, kNow), nullopt);
}

TEST(RelaunchButtonKindTest, OnlyFailedOrStuckRelaunchableGenerations) {
  struct Case {
    const char* name;
    TrackedGeneration generation;
    std::optional<std::string> relaunchStartedAt;
    std::optional<RelaunchButtonKind> expected;
  };
  // A failed generation gets a button without any times, but a running one must be stuck. Passing
  // "s" as the relaunched start turns the stuck case into one in progress, which keeps the button
  // hidden right after a press. The quiz lacking data has failed too, yet shows none because it is
  // not relaunchable.
  const std::vector<Case> cases{
      {"failed", tracked(GenerationType::content, CS::failed), nullopt, RelaunchButtonKind::failed},
      {"stuck", tracked(GenerationType::content, CS::inProgress, entry("s", kPast)), nullopt,
       RelaunchButtonKind::stuck},
      {"running", tracked(GenerationType::content, CS::inProgress, entry("s", kFuture)), nullopt, nullopt},
      {"just relaunched", tracked(GenerationType::content, CS::inProgress, entry("s", kPast)), "s", nullopt},
      {"done", tracked(GenerationType::content, CS::done), nullopt, nullopt},
      {"not started", tracked(GenerationType::memoCards, CS::notStarted), nullopt, nullopt},
      {"quiz lacking data", tracked(GenerationType::quiz, CS::failed, nullopt, "q1", true), nullopt, nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relaunchButtonKindOf(c.generation, kNow, c.relaunchStartedAt), c.expected) << c.name;
  }
  EXPECT_EQ(labelKey(RelaunchButtonKind::failed), "generation_relaunch_retry");
  EXPECT_EQ(labelKey(RelaunchButtonKind::stuck), "generation_relaunch_relaunch");
}

TEST(RelaunchFeedbackTest, EventsAndMessagePerOutcome) {
  const TrackedGeneration memo = tracked(GenerationType::memoCards, CS::inProgress);
  // The reason here is the kind of button pressed, whereas in a blocked event it is why the
  // request was refused. The two share a property name but not a set of values.
  const RelaunchAnalyticsEvent requested{"generation_relaunch_requested",
                                         {{"sheet_id", 12}, {"type", "memo_cards"}, {"reason", "stuck"}}};
  auto blocked = [](const char* reason) {
    return RelaunchAnalyticsEvent{"generation_relaunch_blocked",
                                  {{"sheet_id", 12}, {"type", "memo_cards"}, {"reason", reason}}};
  };
  // Shared by two outcomes: a failed request, and a generation in progress with no known time,
  // where there is no hour to name in the message.
  const RelaunchMessage failedAlert{"sheet_content_podcast_generation_request_failed_alert", nullopt};
  struct Case {
    const char* name;
    // Message key for an empty sheet. It has no effect on other outcomes, which is why some cases
    // pass "empty" and still expect another message or none.
    std::optional<std::string> emptyKey;
    RelaunchOutcome outcome;
    RelaunchFeedback expected;
  };
  // Except for an ignored press, which records nothing, the requested event comes first and a
  // refusal adds a blocked event after it. An empty sheet without a key is still recorded but
  // shows no message. In progress until 10:05 passes that time on with the message, so it can be
  // displayed.
  const std::vector<Case> cases{
      {"sent", "empty", RelaunchSent{}, {{requested}, nullopt}},
      {"ignored", "empty", RelaunchIgnored{}, {}},
      {"empty sheet",
       "memo_empty",
       RelaunchBlocked{RelaunchBlockedReason::emptySheet, nullopt},
       {{requested, blocked("empty_sheet")}, RelaunchMessage{"memo_empty", nullopt}}},
      {"empty sheet, no key",
       nullopt,
       RelaunchBlocked{RelaunchBlockedReason::emptySheet, nullopt},
       {{requested, blocked("empty_sheet")}, nullopt}},
      {"in progress until",
       nullopt,
       RelaunchBlocked{RelaunchBlockedReason::inProgress, kFutureTime},
       {{requested, blocked("in_progress")}, RelaunchMessage{"generation_relaunch_available_at", kFutureTime}}},
      {"in progress, no time",
       nullopt,
       RelaunchBlocked{RelaunchBlockedReason::inProgress, nullopt},
       {{requested, blocked("in_progress")}, failedAlert}},
      {"request failed",
       "empty",
       RelaunchBlocked{RelaunchBlockedReason::requestFailed, nullopt},
       {{requested, blocked("request_failed")}, failedAlert}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relaunchFeedbackOf(c.emptyKey, memo, RelaunchButtonKind::stuck, c.outcome), c.expected) << c.name;
  }

  // Properties compare as a map.
  const RelaunchAnalyticsEvent reordered{"generation_relaunch_requested",
                                         {{"reason", "stuck"}, {"type", "memo_cards"}, {"sheet_id", 12}}};
  EXPECT_EQ(reordered, requested);
  // Equal events must have equal hashes, or a hashed container could hold both orderings as
  // separate entries.
  EXPECT_EQ(std::hash<RelaunchAnalyticsEvent>{}(reordered), std::hash<RelaunchAnalyticsEvent>{}(requested));
  // blocked("stuck") has exactly the same properties as requested, so this shows that the event
  // name takes part in the comparison.
  EXPECT_NE(requested, blocked("stuck"));
}

}  // namespace
}  // namespace quorvel
