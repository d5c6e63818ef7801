/*
 * Checks how a realtime row is merged into the review sheet already held, and when a sheet counts
 * as settled. patchSheetFromRealtimeRow() gives a new sheet if something that counts has changed
 * and nothing otherwise; isSheetSettled() then says whether work is still expected. Both ask the
 * GenerationRelauncher, which knows the generations relaunched and the attempt each one replaced.
 * That makes order matter: a test relaunches first and then feeds in rows, and the same row can
 * give another result once the relaunch has been answered. StatusNotifier has a short test of its
 * own at the end.
 */
#include "app/lib/domains/shared/managers/realtime/realtime_frame_rules.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/managers/realtime/status_notifier.hpp"
#include "app/lib/domains/shared/network/wire_json.hpp"
#include "app/test/support/backend_fixture.hpp"
#include "app/test/support/relaunch_sheets.hpp"

namespace quorvel {
namespace {

using namespace quorvel::testing;
using nlohmann::json;
using std::nullopt;
using Part = ReviewSheetStatusPart;
using Parts = std::set<Part>;

// Leaves out training and memo cards, so that changes to those can serve as the unwatched ones.
const Parts kSheetParts{Part::metadata, Part::content};
const Parts kAllParts{Part::metadata, Part::content, Part::training, Part::memoCards};

// Wire codes of the statuses.
constexpr int kRunning = 2, kDone = 3;

// Goes through the sheet's own JSON, so an unedited row holds the same values as the sheet and a
// test changes only the field it is about.
json rowOf(const ReviewSheet& sheet) { return toWire(sheet.toJson()); }

struct RealtimeFrameRulesTest : BackendFixture {
  std::shared_ptr<GenerationRelauncher> relauncher;

  void SetUp() override {
    signIn();
    relauncher = GenerationRelauncher::create(client());
  }

  // The two callbacks do nothing, so a relaunch here marks no sheet. Tests pass in a sheet that
  // already carries the mark instead.
  tk::Future<RelaunchOutcome> start(const ReviewSheet& sheet, RelaunchTarget target) {
    return relauncher->relaunch([](std::int64_t, std::vector<Part>) {},
                                [](const TrackedGeneration&) { return UndoMark([] {}); }, nullopt, sheet,
                                std::move(target));
  }
  void relaunched(const ReviewSheet& sheet, RelaunchTarget target) {
    // The answer is queued first, because await() below runs the request to its end.
    http->enqueue(Answer::json(200, {{"success", true}}));
    ASSERT_EQ(await(start(sheet, std::move(target))), RelaunchOutcome(RelaunchSent{}));
  }
  // The relauncher is read on each call, so the result depends on the relaunches made earlier in
  // the test, not only on the arguments.
  std::optional<ReviewSheet> patch(bool first, const Parts& parts, const json& row, const ReviewSheet& sheet) {
    return patchSheetFromRealtimeRow(first, parts, *relauncher, row, sheet);
  }
};

// Content relaunched after it failed at attempt c0; the local mark shows it running.
const ReviewSheet kFailedContent = relaunchSheet({
    .status = ReviewSheetStatus(CS::failed, CS::done, CS::done, CS::done),
    .times = {.content = entry("c0", "2025-03-01T09:00:00Z")},
});
// Differs from kFailedContent only in the content status and has the same attempt c0. After a
// patch, in progress therefore means that the mark won, and failed that the row did.
const ReviewSheet kMarkedContent = relaunchSheet({
    .status = ReviewSheetStatus(CS::inProgress, CS::done, CS::done, CS::done),
    .times = {.content = entry("c0", "2025-03-01T09:00:00Z")},
});

TEST_F(RealtimeFrameRulesTest, FirstFrameStillShowingTheRelaunchedAttemptKeepsTheLocalMark) {
  relaunched(kFailedContent, RelaunchTarget::sheet());
  // A read made before the relaunch: content failed, same attempt; memo
  // cards got a time, so the frame is a change.
  json row = rowOf(kFailedContent);
  row["status_generation_times"]["memo_cards"] = {{"started_at", "m1"}};

  auto first = patch(true, kSheetParts, row, kMarkedContent);
  ASSERT_TRUE(first);
  // The row still shows attempt c0, the one that was relaunched, so its failure is old news. The
  // rest of the frame is taken all the same, as the memo cards time shows.
  EXPECT_EQ(first->status().content(), CS::inProgress);
  EXPECT_EQ(first->statusGenerationTimes().memoCards(), entry("m1"));

  // Only the flag for the first frame differs from the call above. A later frame is believed even
  // with the old attempt.
  auto later = patch(false, kSheetParts, row, kMarkedContent);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->status().content(), CS::failed);

  // A first frame with the new attempt, or with the content done, is taken.
  json newAttempt = row;
  // c1 is not the attempt that was relaunched, so this failure belongs to the new run and has to
  // be shown.
  newAttempt["status_generation_times"]["content"] = {{"started_at", "c1"}};
  EXPECT_EQ(patch(true, kSheetParts, newAttempt, kMarkedContent)->status().content(), CS::failed);
  json done = row;
  // The attempt is still c0 here, yet a finished content is taken: the mark holds back the old
  // failure, not a success.
  done["status"]["content"] = kDone;
  EXPECT_EQ(patch(true, kSheetParts, done, kMarkedContent)->status().content(), CS::done);

  // Same values as held: nothing to patch, the local mark stays.
  EXPECT_FALSE(patch(true, kSheetParts, rowOf(kFailedContent), kMarkedContent));
}

TEST_F(RealtimeFrameRulesTest, EveryFrameIsStaleWhileTheRelaunchRuns) {
  // Keeps the relaunch request open, so that the first patch happens while it is running.
  http->deferNext();
  auto pending = start(kFailedContent, RelaunchTarget::sheet());
  loop.runUntilIdle();
  json row = rowOf(kFailedContent);
  // Even a new attempt in a frame that is not the first is held back while the request is out. The
  // same row is taken at the end of the test, after the answer.
  row["status_generation_times"]["content"] = {{"started_at", "c1"}};
  row["status"]["metadata"] = kRunning;

  auto patched = patch(false, kSheetParts, row, kMarkedContent);
  ASSERT_TRUE(patched);
  EXPECT_EQ(patched->status().content(), CS::inProgress);
  // Only the relaunched generation is protected.
  EXPECT_EQ(patched->status().metadata(), CS::inProgress);
  // Only the status is protected. The attempt times come from the frame, so c1 replaces c0
  // although the content still shows as in progress.
  EXPECT_EQ(patched->statusGenerationTimes().content(), entry("c1"));

  http->pendingExchange()->respond(Answer::json(200, {{"success", true}}));
  EXPECT_EQ(await(std::move(pending)), RelaunchOutcome(RelaunchSent{}));
  EXPECT_EQ(patch(false, kSheetParts, row, kMarkedContent)->status().content(), CS::failed);
}

TEST_F(RealtimeFrameRulesTest, ARelaunchedQuizKeepsItsLocalStateOthersFollowTheFrame) {
  const auto sheet = relaunchSheet(
      {.times = {.quizzes = {{"q1", entry("q0")}}}, .quizzes = {quiz("q1", CS::failed), quiz("q2", CS::inProgress)}});
  relaunched(sheet, RelaunchTarget::quiz("q1"));
  const auto marked = relaunchSheet({.times = {.quizzes = {{"q1", entry("q0")}}},
                                     .quizzes = {quiz("q1", CS::inProgress), quiz("q2", CS::inProgress)}});
  json row = rowOf(sheet);
  // The change to q2 makes the frame count. q1 still reads as failed at attempt q0 in the row, the
  // very attempt that was relaunched.
  row["quizzes"][1]["creation_status"] = kDone;

  auto patched = patch(true, {Part::training}, row, marked);
  ASSERT_TRUE(patched);
  ASSERT_EQ(patched->quizzes().size(), 2u);
  // q1 keeps its mark while q2 in the same list follows the row, so the protection works quiz by
  // quiz.
  EXPECT_EQ(patched->quizzes()[0].creationStatus(), CS::inProgress);
  EXPECT_EQ(patched->quizzes()[1].creationStatus(), CS::done);
}

TEST_F(RealtimeFrameRulesTest, OnlyWatchedStatusesQuizStatusesAndTimesCountAsChanges) {
  const auto held = relaunchSheet({.status = ReviewSheetStatus(CS::done, CS::done, CS::inProgress, CS::inProgress),
                                   .times = {.content = entry("c0")},
                                   .quizzes = {quiz("q1", CS::inProgress)}});
  struct Case {
    const char* name;
    Parts parts;
    std::function<void(json&)> edit;
    bool changed;
  };
  // Each edit starts from a row equal to the held sheet, so the result tells whether that one
  // field counts. Statuses count only for watched parts, and quiz statuses only with training
  // watched. Generation times count even with no part watched.
  const std::vector<Case> cases{
      {"nothing", kAllParts, [](json&) {}, false},
      {"name and content only", kAllParts,
       [](json& r) {
         // Name and content do not make a frame count by themselves. They are copied only when
         // something else has changed, which the next test checks.
         r["name"] = "Autre";
         r["content"] = "Autre texte";
       },
       false},
      {"watched part", {Part::memoCards}, [](json& r) { r["status"]["memo_cards"] = kDone; }, true},
      {"unwatched part", kSheetParts, [](json& r) { r["status"]["memo_cards"] = kDone; }, false},
      {"generation times", {}, [](json& r) { r["status_generation_times"]["content"]["suspect_at"] = "x"; }, true},
      {"times key absent: the sheet's", kAllParts, [](json& r) { r.erase("status_generation_times"); }, false},
      {"quiz status, training watched",
       {Part::training},
       [](json& r) { r["quizzes"][0]["creation_status"] = kDone; },
       true},
      {"quiz status, training not watched", kSheetParts, [](json& r) { r["quizzes"][0]["creation_status"] = kDone; },
       false},
      {"quiz added",
       {Part::training},
       [](json& r) { r["quizzes"].push_back(toWire(quiz("q2", CS::inProgress).toJson())); },
       true},
      {"quiz items only", {Part::training}, [](json& r) { r["quizzes"][0]["items_count"] = 9; }, false},
      {"later duplicate id wins",
       {Part::training},
       [](json& r) {
         // The row lists q1 twice, first done and then in progress. The last one is compared, and
         // it equals the held quiz, so nothing has changed. Taking the first would report a
         // change.
         json done = r["quizzes"][0];
         done["creation_status"] = kDone;
         r["quizzes"] = json::array({done, r["quizzes"][0]});
       },
       false},
      {"quizzes not a list", {Part::training}, [](json& r) { r["quizzes"] = nullptr; }, false},
  };
  for (const auto& c : cases) {
    // A fresh row for each case keeps one edit from leaking into the next.
    json row = rowOf(held);
    c.edit(row);
    EXPECT_EQ(patch(false, c.parts, row, held).has_value(), c.changed) << c.name;
  }
}

TEST_F(RealtimeFrameRulesTest, CopiesRowFieldsAlongWithAChange) {
  const auto held = relaunchSheet(
      {.status = ReviewSheetStatus(CS::inProgress, CS::done, CS::done, CS::done), .quizzes = {quiz("q1", CS::done)}});
  json row = rowOf(held);
  // This is the change that lets each case through. Without it a new name or content alone would
  // give no patch and the checks would have nothing to look at.
  row["status"]["content"] = kDone;
  row["category"] = "Ignored";
  // The quiz list is replaced as a whole, even though training is not watched: q1 goes, q3 comes
  // in, and the entry that is not an object is skipped.
  row["quizzes"] = json::array({toWire(quiz("q3", CS::done).toJson()), json("broken")});

  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::function<void(const ReviewSheet&)> check;
  };
  const std::vector<Case> cases{
      {"empty name keeps the sheet's", [](json& r) { r["name"] = ""; },
       [](const ReviewSheet& s) { EXPECT_EQ(s.name(), "La Révolution"); }},
      {"blank name keeps the sheet's", [](json& r) { r["name"] = "  "; },
       [](const ReviewSheet& s) { EXPECT_EQ(s.name(), "La Révolution"); }},
      {"name not a text", [](json& r) { r["name"] = 4; },
       [](const ReviewSheet& s) { EXPECT_EQ(s.name(), "La Révolution"); }},
      {"new name", [](json& r) { r["name"] = " Révolution et Empire "; },
       [](const ReviewSheet& s) { EXPECT_EQ(s.name(), "Révolution et Empire"); }},
      {"new content", [](json& r) { r["content"] = "## Nouveau"; },
       [](const ReviewSheet& s) { EXPECT_EQ(s.content(), "## Nouveau"); }},
      {"null content keeps the sheet's", [](json& r) { r["content"] = nullptr; },
       [](const ReviewSheet& s) { EXPECT_EQ(s.content(), "## Chapitre 1\nTexte"); }},
      {"paths",
       [](json& r) {
         // Empty paths are dropped and the number 3 becomes the text "3". A value that is not a
         // list, like the plain text below, gives an empty list and not a list of one.
         r["img_source_path"] = json::array({"img/b.jpeg", "", 3});
         r["file_source_path"] = "files/x.pdf";
       },
       [](const ReviewSheet& s) {
         EXPECT_EQ(s.imgSourcePaths(), (std::vector<std::string>{"img/b.jpeg", "3"}));
         EXPECT_TRUE(s.fileSourcePaths().empty());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json edited = row;
    c.edit(edited);
    auto patched = patch(false, kSheetParts, edited, held);
    ASSERT_TRUE(patched);
    c.check(*patched);
    EXPECT_EQ(patched->status().content(), CS::done);
    // The row says "Ignored", but the category is not among the fields a frame may change.
    EXPECT_EQ(patched->category(), "Histoire");
    EXPECT_EQ(patched->updatedAt(), held.updatedAt());
    ASSERT_EQ(patched->quizzes().size(), 1u);
    EXPECT_EQ(patched->quizzes()[0].id(), "q3");
  }
}

TEST_F(RealtimeFrameRulesTest, ARenameGivesTheNameARereadGives) {
  const auto held = relaunchSheet({.status = ReviewSheetStatus(CS::inProgress, CS::done, CS::done, CS::done)});
  // The names have ordinary spaces, a tab and a line break, and wide Unicode spaces around them,
  // plus one that needs no trimming.
  for (const char* name : {" Révolution ", "\tEmpire\n", "\u2003Consulat\u3000", "Directoire"}) {
    json row = rowOf(held);
    row["status"]["content"] = kDone;
    row["name"] = name;
    auto patched = patch(false, kSheetParts, row, held);
    ASSERT_TRUE(patched);
    // A patched name has to equal the one a full read of the same row gives, or the name would
    // change on the next reload.
    EXPECT_EQ(patched->name(), ReviewSheet::fromJson(fromWire(row)).name()) << name;
    EXPECT_EQ(patched->name(), ReviewSheet::nameFromRow(name));
    // None of the names has a space inside, so the whole text can be searched. Wide spaces are not
    // in this set and are covered by the two comparisons above.
    EXPECT_EQ(patched->name().find_first_of(" \t\n"), std::string::npos);
  }
}

TEST_F(RealtimeFrameRulesTest, MalformedRows) {
  const auto held = relaunchSheet({.status = ReviewSheetStatus(CS::inProgress, CS::done, CS::done, CS::done)});
  json row = rowOf(held);
  row["status"]["content"] = kDone;
  // A row that is not an object, or whose status is not one, is passed over without an error.
  EXPECT_FALSE(patch(false, kSheetParts, json::array(), held));
  EXPECT_FALSE(patch(false, kSheetParts, json{{"status", "3"}}, held));
  json missing = row;
  // Once the status is an object it must be complete and readable: a missing part or an unknown
  // code throws, even for training, which is not watched here.
  missing["status"].erase("training");
  EXPECT_THROW(patch(false, kSheetParts, missing, held), JsonReadError);
  json unknown = row;
  unknown["status"]["training"] = 7;
  EXPECT_THROW(patch(false, kSheetParts, unknown, held), JsonReadError);
  json content = row;
  // A number as content throws, while a number as name, in the test further up, just keeps the
  // held name.
  content["content"] = 5;
  EXPECT_THROW(patch(false, kSheetParts, content, held), JsonReadError);
}

TEST_F(RealtimeFrameRulesTest, SettleConditions) {
  struct Case {
    const char* name;
    ReviewSheetStatus status;
    std::vector<ReviewSheetQuiz> quizzes;
    Parts parts;
    bool settled;
  };
  const ReviewSheetStatus allDone(CS::done, CS::done, CS::done, CS::done);
  // Failed counts as finished, but not started does not. A quiz in progress holds the sheet back
  // only when training is watched.
  const std::vector<Case> cases{
      {"every watched part done", allDone, {}, kAllParts, true},
      {"failed counts as finished", ReviewSheetStatus(CS::failed, CS::done, CS::failed, CS::done), {}, kAllParts, true},
      {"a watched part running",
       ReviewSheetStatus(CS::inProgress, CS::done, CS::done, CS::done),
       {},
       kSheetParts,
       false},
      {"a watched part not started",
       ReviewSheetStatus(CS::done, CS::done, CS::done, CS::notStarted),
       {},
       {Part::memoCards},
       false},
      {"an unwatched part running",
       ReviewSheetStatus(CS::done, CS::done, CS::done, CS::inProgress),
       {},
       kSheetParts,
       true},
      {"a quiz still being made", allDone, {quiz("q1", CS::done), quiz("q2", CS::inProgress)}, {Part::training}, false},
      {"quizzes finished", allDone, {quiz("q1", CS::done), quiz("q2", CS::failed)}, {Part::training}, true},
      {"a quiz running, training not watched", allDone, {quiz("q1", CS::inProgress)}, kSheetParts, true},
      {"no watched part",
       ReviewSheetStatus(CS::inProgress, CS::inProgress, CS::inProgress, CS::inProgress),
       {},
       {},
       true},
  };
  for (const auto& c : cases) {
    const auto sheet = relaunchSheet({.status = c.status, .quizzes = c.quizzes});
    // No relaunch was started in this test, so only the statuses, the quizzes and the watched
    // parts decide. With no part watched the sheet is settled even if all its parts are running.
    EXPECT_EQ(isSheetSettled(sheet, c.parts, *relauncher), c.settled) << c.name;
  }
}

TEST_F(RealtimeFrameRulesTest, APodcastRelaunchSettlesOnlyWithANewAttempt) {
  // The two sheets differ only in the podcast attempt, p0 against p1. No part is watched in this
  // test, so without the relaunch both would count as settled.
  const auto before = relaunchSheet({.times = {.podcast = entry("p0")}});
  const auto after = relaunchSheet({.times = {.podcast = entry("p1")}});

  http->deferNext();
  auto pending = start(before, RelaunchTarget::podcast());
  loop.runUntilIdle();
  // While the request is out the sheet is not settled, even with the new attempt already in it.
  EXPECT_FALSE(isSheetSettled(after, {}, *relauncher));

  http->pendingExchange()->respond(Answer::json(200, {{"success", true}}));
  EXPECT_EQ(await(std::move(pending)), RelaunchOutcome(RelaunchSent{}));
  // After the answer the attempt decides: p0 is the one that was relaunched, so the new run has
  // not shown up yet, while p1 ends the wait.
  EXPECT_FALSE(isSheetSettled(before, {}, *relauncher));
  EXPECT_TRUE(isSheetSettled(after, {}, *relauncher));

  // The frame bringing the new attempt is a change, and then the sheet settles.
  json row = rowOf(before);
  // The podcast time is the only edit, and it counts without any watched part. Otherwise the frame
  // would be dropped and the sheet would go on waiting.
  row["status_generation_times"]["podcast"] = {{"started_at", "p1"}};
  auto patched = patch(false, {}, row, before);
  ASSERT_TRUE(patched);
  EXPECT_TRUE(isSheetSettled(*patched, {}, *relauncher));
}

TEST(StatusNotifierTest, KeepsTheOutcomeAndNotifies) {
  StatusNotifier notifier;
  int calls = 0;
  notifier.addListener([&] { ++calls; });
  EXPECT_EQ(notifier.status(), Status::initial);
  notifier.setError("network down");
  EXPECT_EQ(notifier.status(), Status::error);
  notifier.setSuccess();
  EXPECT_EQ(notifier.status(), Status::success);
  // One call for the error and one for the success, which replaces it. Reading the status notifies
  // nobody.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quorvel
