/*
 * Checks how one relaunch request is sent, marked, followed and taken back by
 * GenerationRelauncher. The caller hands in two callbacks: one starts listening after acceptance,
 * the other marks the generation locally and returns the function that undoes the mark. The
 * fixture records both, so a test can compare what was sent with what was marked, followed or
 * undone. State is kept per generation key such as "12:quiz:q1": whether a request is running, and
 * the start time of the attempt that was relaunched. That start time later tells a row from before
 * the relaunch apart from a new attempt.
 */
#include "app/lib/domains/shared/managers/relaunch/generation_relauncher.hpp"

#include <gtest/gtest.h>

#include "app/test/support/backend_fixture.hpp"
#include "app/test/support/relaunch_sheets.hpp"
#include "toolkit/async/completer.hpp"

namespace quorvel {
namespace {

using namespace quorvel::testing;
using nlohmann::json;
using std::nullopt;
using Part = ReviewSheetStatusPart;

// The callbacks passed to the relauncher write into this object, and nothing resets the records
// inside a test. Expected counts in loops therefore grow with the index.
struct GenerationRelauncherTest : BackendFixture {
  struct Listened {
    std::int64_t sheetId;
    std::vector<Part> parts;
    friend bool operator==(const Listened&, const Listened&) = default;
  };

  std::shared_ptr<GenerationRelauncher> relauncher;
  std::vector<Listened> listened;
  // Holds a generation for each mark made, refused ones included, because marking comes before the
  // answer is known.
  std::vector<TrackedGeneration> marked;
  int undone = 0;

  void SetUp() override {
    signIn();
    relauncher = GenerationRelauncher::create(client());
  }

  // Supplies the recording callbacks, leaving a test to choose only the sheet, the target and,
  // where it matters, the podcast.
  tk::Future<RelaunchOutcome> relaunch(const ReviewSheet& sheet, RelaunchTarget target,
                                       std::optional<Podcast> podcast = nullopt) {
    return relauncher->relaunch(
        [this](std::int64_t id, std::vector<Part> parts) {
          listened.push_back({id, std::move(parts)});
        },
        [this](const TrackedGeneration& generation) -> UndoMark {
          // The returned closure is the undo. It only counts its runs, which is enough to show
          // that a refusal calls it exactly once.
          marked.push_back(generation);
          return [this] { ++undone; };
        },
        std::move(podcast), sheet, std::move(target));
  }

  // Status 200 alone is not acceptance: the refusal table below has a 200 with success false that
  // counts as a failed request.
  static Answer accepted() { return Answer::json(200, {{"success", true}}); }
  // The relaunch request, as the app API receives it through the proxy.
  json proxied(std::size_t index) const { return body(http->requests().at(index)); }
};

// The status arguments are content, metadata, training and memo cards, in that order. Metadata is
// done, so the sheet target resolves to the content generation. Every time entry has its own start
// time, which lets a test see from "c0" or "m0" which entry was remembered.
const ReviewSheet kStuck = relaunchSheet({
    .status = ReviewSheetStatus(CS::inProgress, CS::done, CS::inProgress, CS::failed),
    .times = {.content = entry("c0", "2025-01-01T00:00:00Z"),
              .memoCards = entry("m0"),
              .podcast = entry("p0"),
              .quizzes = {{"q1", entry("q0")}}},
    .quizzes = {quiz("q1", CS::failed)},
});

TEST_F(GenerationRelauncherTest, SendsEachGenerationToItsRouteAndFollowsItsParts) {
  // Metadata has failed here, so the same sheet target resolves to metadata instead of content,
  // with another route, another body shape and the key "12:metadata".
  const auto metadataPending =
      relaunchSheet({.status = ReviewSheetStatus(CS::notStarted, CS::failed, CS::done, CS::done),
                     .times = {.metadata = entry("md0")}});
  struct Case {
    ReviewSheet sheet;
    RelaunchTarget target;
    const char* route;
    json body;
    // Empty for the podcast, which has no part in the sheet status. The listener is still called,
    // with an empty list, as the final count shows.
    std::vector<Part> parts;
    std::string key;
    // The start time of the attempt being replaced, taken from the sheet passed in and not from
    // the backend's answer.
    std::optional<std::string> startedAt;
  };
  const std::vector<Case> cases{
      {metadataPending,
       RelaunchTarget::sheet(),
       "/v2/events/sheet-created",
       {{"record", {{"id", 12}}}},
       {Part::metadata, Part::content},
       "12:metadata",
       "md0"},
      {kStuck,
       RelaunchTarget::sheet(),
       "/v2/events/regenerate-content",
       {{"sheet_id", 12}},
       {Part::metadata, Part::content},
       "12:content",
       "c0"},
      {kStuck,
       RelaunchTarget::memoCards(),
       "/v2/events/memo-cards-enquired",
       {{"sheet_id", 12}},
       {Part::memoCards},
       "12:memo_cards",
       "m0"},
      {kStuck,
       RelaunchTarget::quiz("q1"),
       "/v2/events/regenerate-quiz",
       {{"sheet_id", 12}, {"quiz_id", "q1"}},
       {Part::training},
       "12:quiz:q1",
       "q0"},
      {kStuck, RelaunchTarget::podcast(), "/v2/events/generate-podcast", {{"sheet_id", 12}}, {}, "12:podcast", "p0"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.route);
    http->enqueue(accepted());
    EXPECT_EQ(await(relaunch(c.sheet, c.target)), RelaunchOutcome(RelaunchSent{}));
    ASSERT_EQ(http->requests().size(), i + 1);
    // The app API gets one proxy envelope for every route; only the path and the inner body change
    // with the target.
    EXPECT_EQ(proxied(i), json({{"proxy_path", c.route}, {"proxy_method", "POST"}, {"proxy_body", c.body}}));
    EXPECT_EQ(listened.back(), (Listened{12, c.parts}));
    EXPECT_EQ(marked.back().key(), c.key);
    EXPECT_EQ(relauncher->relaunchStartedAtFor(c.key), c.startedAt);
  }
  EXPECT_EQ(undone, 0);
  EXPECT_EQ(listened.size(), cases.size());
}

// The lock is per key, not per sheet: a second relaunch of q1 is ignored without a mark or a
// request, while memo cards of the same sheet go through.
TEST_F(GenerationRelauncherTest, OneRequestPerGenerationWhileItRuns) {
  http->deferNext();
  auto first = relaunch(kStuck, RelaunchTarget::quiz("q1"));
  auto second = relaunch(kStuck, RelaunchTarget::quiz("q1"));
  loop.runUntilIdle();
  EXPECT_FALSE(first.isDone());
  ASSERT_TRUE(second.isDone());
  EXPECT_EQ(second.get(), RelaunchOutcome(RelaunchIgnored{}));
  EXPECT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(marked.size(), 1u);

  // Every frame is stale while the request runs, even one with a new attempt.
  EXPECT_TRUE(relauncher->isStaleFrame("12:quiz:q1", entry("q-new"), false));
  EXPECT_TRUE(relauncher->isAwaitingNewAttempt("12:quiz:q1", entry("q-new")));

  // Another generation of the same sheet goes out meanwhile.
  http->enqueue(accepted());
  EXPECT_EQ(await(relaunch(kStuck, RelaunchTarget::memoCards())), RelaunchOutcome(RelaunchSent{}));

  http->pendingExchange()->respond(accepted());
  EXPECT_EQ(await(std::move(first)), RelaunchOutcome(RelaunchSent{}));
  // Memo cards come first although the quiz was requested earlier, because listening starts at
  // acceptance and the quiz was answered last.
  EXPECT_EQ(listened, (std::vector<Listened>{{12, {Part::memoCards}}, {12, {Part::training}}}));

  // Afterwards only the first frame still showing the relaunched attempt is stale.
  EXPECT_TRUE(relauncher->isStaleFrame("12:quiz:q1", entry("q0"), true));
  EXPECT_FALSE(relauncher->isStaleFrame("12:quiz:q1", entry("q0"), false));
  EXPECT_FALSE(relauncher->isStaleFrame("12:quiz:q1", entry("q-new"), true));
  // Unlike isStaleFrame, this does not care which frame it is: the wait lasts as long as the row
  // shows the old start time. For q2 nothing was relaunched, so there is nothing to wait for.
  EXPECT_TRUE(relauncher->isAwaitingNewAttempt("12:quiz:q1", entry("q0")));
  EXPECT_FALSE(relauncher->isAwaitingNewAttempt("12:quiz:q1", entry("q-new")));
  EXPECT_FALSE(relauncher->isAwaitingNewAttempt("12:quiz:q2", entry("q0")));

  // The key is free again.
  http->enqueue(accepted());
  EXPECT_EQ(await(relaunch(kStuck, RelaunchTarget::quiz("q1"))), RelaunchOutcome(RelaunchSent{}));
}

// relaunchStartedAtFor answers nullopt both for a relaunch without a start time and for no
// relaunch at all. Only isAwaitingNewAttempt tells the two apart, so a missing time has to be
// remembered as such.
TEST_F(GenerationRelauncherTest, TwoMissingStartTimesAreTheSameAttempt) {
  const auto untimed = relaunchSheet({.status = ReviewSheetStatus(CS::done, CS::done, CS::done, CS::failed)});
  http->enqueue(accepted());
  EXPECT_EQ(await(relaunch(untimed, RelaunchTarget::memoCards())), RelaunchOutcome(RelaunchSent{}));
  EXPECT_EQ(relauncher->relaunchStartedAtFor("12:memo_cards"), nullopt);
  EXPECT_TRUE(relauncher->isAwaitingNewAttempt("12:memo_cards", nullopt));
  // An entry with a suspect time but no start time counts as untimed too.
  EXPECT_TRUE(relauncher->isAwaitingNewAttempt("12:memo_cards", entry(nullopt, "2025-01-01T00:00:00Z")));
  EXPECT_FALSE(relauncher->isAwaitingNewAttempt("12:memo_cards", entry("m1")));
}

TEST_F(GenerationRelauncherTest, RefusalUndoesTheMarkAndTheRememberedStart) {
  struct Case {
    const char* name;
    Answer answer;
    RelaunchOutcome expected;
  };
  // The reason is inProgress only for a 409 whose error is generation_in_progress; the same text
  // in a 500 is an ordinary failure. The time is read only in that case: "2025-03-01T10:05:00Z"
  // becomes 10:05 UTC, while the number 5 is dropped and leaves the reason in place.
  const std::vector<Case> cases{
      {"409 in progress with a time",
       Answer::json(409, {{"error", "generation_in_progress"}, {"suspect_at", "2025-03-01T10:05:00Z"}}),
       RelaunchBlocked{RelaunchBlockedReason::inProgress, tk::DateTime::utc(2025, 3, 1, 10, 5)}},
      {"409 in progress, time not a text", Answer::json(409, {{"error", "generation_in_progress"}, {"suspect_at", 5}}),
       RelaunchBlocked{RelaunchBlockedReason::inProgress, nullopt}},
      {"409 for another reason", Answer::json(409, {{"error", "conflict"}, {"suspect_at", "2025-03-01T10:05:00Z"}}),
       RelaunchBlocked{RelaunchBlockedReason::requestFailed, nullopt}},
      {"409 without a body", Answer::empty(409), RelaunchBlocked{RelaunchBlockedReason::requestFailed, nullopt}},
      {"server error", Answer::json(500, {{"error", "generation_in_progress"}}),
       RelaunchBlocked{RelaunchBlockedReason::requestFailed, nullopt}},
      {"error inside a 200", Answer::json(200, {{"success", false}}),
       RelaunchBlocked{RelaunchBlockedReason::requestFailed, nullopt}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // All cases use one relauncher and one key, so a refusal that failed to free the key would
    // make the next case come back as ignored.
    http->enqueue(c.answer);
    EXPECT_EQ(await(relaunch(kStuck, RelaunchTarget::sheet())), c.expected) << c.name;
    EXPECT_EQ(undone, static_cast<int>(i + 1)) << c.name;
    EXPECT_TRUE(listened.empty()) << c.name;
    EXPECT_EQ(relauncher->relaunchStartedAtFor("12:content"), nullopt) << c.name;
    EXPECT_FALSE(relauncher->isAwaitingNewAttempt("12:content", entry("c0"))) << c.name;
    EXPECT_FALSE(relauncher->isInFlight("12:content")) << c.name;
  }

  // A refusal after an accepted relaunch restores the start time remembered then.
  http->enqueue(accepted());
  EXPECT_EQ(await(relaunch(kStuck, RelaunchTarget::sheet())), RelaunchOutcome(RelaunchSent{}));
  // Same key as before but a later attempt, "c1". The refused request must restore "c0" from the
  // accepted relaunch, neither keeping "c1" nor forgetting everything.
  const auto newer = relaunchSheet({.status = kStuck.status(), .times = {.content = entry("c1")}});
  http->enqueue(Answer::json(500, json::object()));
  EXPECT_EQ(await(relaunch(newer, RelaunchTarget::sheet())),
            RelaunchOutcome(RelaunchBlocked{RelaunchBlockedReason::requestFailed, nullopt}));
  EXPECT_EQ(relauncher->relaunchStartedAtFor("12:content"), "c0");
}

TEST_F(GenerationRelauncherTest, EmptySheetsAndUnknownTargetsSendNothing) {
  // Missing and blank content are treated alike. The last value includes a no-break space, which
  // is two bytes in UTF-8 and would get past a check that looks only for ASCII spaces.
  for (std::optional<std::string> content :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \n\t\u00a0")}) {
    const auto empty =
        relaunchSheet({.status = kStuck.status(), .quizzes = {quiz("q1", CS::failed)}, .content = content});
    for (const auto& target : {RelaunchTarget::memoCards(), RelaunchTarget::quiz("q1"), RelaunchTarget::podcast()}) {
      EXPECT_EQ(await(relaunch(empty, target)),
                RelaunchOutcome(RelaunchBlocked{RelaunchBlockedReason::emptySheet, nullopt}))
          << target;
    }
  }
  // An unknown quiz is ignored rather than blocked, as there is no generation that a reason could
  // refer to.
  EXPECT_EQ(await(relaunch(kStuck, RelaunchTarget::quiz("q9"))), RelaunchOutcome(RelaunchIgnored{}));
  EXPECT_TRUE(http->requests().empty());
  // The check for content has to run before marking; otherwise a sheet that cannot be relaunched
  // would briefly show progress.
  EXPECT_TRUE(marked.empty());

  // The sheet's own generation is what fills an empty sheet.
  http->enqueue(accepted());
  // nullopt has to be written out here: relaunchSheet fills in usable content when the field is
  // omitted, as the accepted relaunches of kStuck show.
  const auto empty = relaunchSheet({.status = kStuck.status(), .content = nullopt});
  EXPECT_EQ(await(relaunch(empty, RelaunchTarget::sheet())), RelaunchOutcome(RelaunchSent{}));
}

// The proxy client answers every failure itself; a repository that throws, or
// whose answer never comes, must leave nothing behind either.
struct ScriptedRepository final : GenerationRelaunchRepository {
  // The base gets no client, since post() below answers without one.
  ScriptedRepository() : GenerationRelaunchRepository(nullptr) {}
  tk::Future<ApiProxyResult> post(json, std::string) override {
    // Replaces the completer of any earlier request, so answer belongs to the latest one.
    answer.emplace();
    return answer->future();
  }
  // Optional so that a test can destroy the completer without completing it, which stands for an
  // answer that never comes.
  std::optional<tk::Completer<ApiProxyResult>> answer;
};

// Uses its own loop and repository instead of the backend fixture, because both endings, an error
// in the future and a destroyed completer, have to be produced by hand.
TEST(GenerationRelauncherEndTest, AThrownOrDroppedRequestTakesEverythingBack) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  auto repository = std::make_shared<ScriptedRepository>();
  auto relauncher = std::make_shared<GenerationRelauncher>(repository);
  int undone = 0;
  auto relaunch = [&] {
    return relauncher->relaunch(
        nullptr, [&](const TrackedGeneration&) -> UndoMark { return [&] { ++undone; }; }, nullopt, kStuck,
        RelaunchTarget::sheet());
  };

  auto thrown = relaunch();
  // Relies on relaunch() having called post() before it returned; otherwise answer would still be
  // empty here.
  repository->answer->completeError(std::runtime_error("transport"));
  loop.runUntilIdle();
  ASSERT_TRUE(thrown.isDone());
  // The caller receives the error itself, not a RelaunchBlocked outcome, but the mark and the key
  // are cleaned up as in a refusal.
  EXPECT_TRUE(thrown.hasError());
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(relauncher->isInFlight("12:content"));
  EXPECT_FALSE(relauncher->isAwaitingNewAttempt("12:content", entry("c0")));

  // Would be ignored if the first request had left its key in flight, so this call also depends on
  // the cleanup above.
  auto dropped = relaunch();
  EXPECT_TRUE(relauncher->isInFlight("12:content"));
  repository->answer.reset();
  loop.runUntilIdle();
  // The caller's future stays open, since no answer exists to give it. Cleanup therefore cannot
  // hang on a continuation of that answer and must also run when the pending work is destroyed.
  EXPECT_FALSE(dropped.isDone());
  EXPECT_EQ(undone, 2);
  EXPECT_FALSE(relauncher->isInFlight("12:content"));
  EXPECT_EQ(relauncher->relaunchStartedAtFor("12:content"), nullopt);
  EXPECT_FALSE(relauncher->isAwaitingNewAttempt("12:content", entry("c0")));
}

}  // namespace
}  // namespace quorvel
