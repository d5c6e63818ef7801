/*
 * Drives a SheetRealtimeManager against hand-fed row streams and a fake backend, and checks when
 * following a sheet ends. A test first loads a sheet with hold(), then starts listening, then
 * pushes rows with frame(), which also runs the loop until it is idle. The outcome is read from
 * three places: the local status in the sheets manager, whether a subscription is still open, and
 * how many GETs the row caused. The relaunch tests add the other direction, where a local mark
 * comes before the backend's answer and is kept or taken back according to that answer.
 */
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/managers/podcast_manager.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;
using Part = ReviewSheetStatusPart;
using CS = CreationStatus;
using platform::supabase::Rows;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// All parts default to done, so a test names only the parts that differ, as in rowWith({.content =
// CS::inProgress}).
struct Status {
  CS content = CS::done;
  CS metadata = CS::done;
  CS training = CS::done;
  CS memoCards = CS::done;
};

struct SheetRealtimeManagerTest : testing::SheetsManagerFixture {
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<SheetRealtimeManager> realtime;
  // Each call of the stream factory appends a controller, so the vector's size counts the
  // subscriptions made for an id and back() belongs to the latest one.
  std::map<std::int64_t, std::vector<tk::StreamController<Rows>>> streams;
  Json backendRow;  // what a re-read of sheet 42 answers
  // While true, the handler declines the GET for sheet 42, which leaves it to the exchange a test
  // has set up with deferNext().
  bool deferRereads = false;

  void SetUp() override {
    signIn();
    sheets = makeManager();
    realtime = SheetRealtimeManager::create(sheets, [this](std::int64_t id) {
      streams[id].emplace_back();
      return streams[id].back().stream();
    });
    // backendRow is read when a request arrives, not when the handler is installed, so a test can
    // change it between hold() and a re-read.
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
      if (!deferRereads && request.method == "GET" && target(request).find("id=eq.42") != std::string::npos) {
        return Answer::json(200, json(backendRow));
      }
      return std::nullopt;
    });
  }

  // Sheet 42 with these statuses, a content start time and quiz q1 in `quizStatus`.
  static Json rowWith(Status s, CS quizStatus = CS::done, const char* contentStartedAt = "c0") {
    // Status values go in as backend codes through code(), because this row has to pass through
    // the same parsing as a real one.
    auto r = row(42);
    r["status"] = {{"content", code(s.content)}, {"metadata", code(s.metadata)}, {"training", code(s.training)},
                   {"memo_cards", code(s.memoCards)}};
    r["status_generation_times"] = {{"content", {{"started_at", contentStartedAt}}}};
    r["quizzes"][0]["creation_status"] = code(quizStatus);
    return r;
  }
  // Makes the backend and the local list agree on one row. The log is cleared last, so requests
  // made by loading are not counted by rereads().
  void hold(const Json& r) {
    backendRow = r;
    load(*sheets, {r});
    http->clearLog();
  }
  // Needs an earlier listenSheetStatus() for the id, since at() throws when no stream was ever
  // requested. Running the loop to idle also finishes any re-read that the handler answers at
  // once.
  void frame(const Json& r, std::int64_t id = 42) {
    streams.at(id).back().add(Rows{json(r)});
    loop.runUntilIdle();
  }
  // Counts the GETs since the log was last cleared. Relaunch requests are POSTs to the proxy and
  // stay out of the number.
  std::size_t rereads() const {
    std::size_t count = 0;
    for (const auto& request : http->requests()) count += request.method == "GET" ? 1 : 0;
    return count;
  }
  // Reads position 0, so it relies on sheet 42 being the first one in the list, as hold() leaves
  // it.
  CS contentOf42() const { return sheets->sheets().at(0).status().content(); }
};

TEST_F(SheetRealtimeManagerTest, OneSubscriptionPerIdWatchesTheUnionOfParts) {
  realtime->listenSheetStatus(42, {Part::metadata});
  // Metadata is named again on purpose: the second call must add training to the watched set
  // without opening another stream.
  realtime->listenSheetStatus(42, {Part::training, Part::metadata});
  EXPECT_EQ(streams[42].size(), 1u);
  EXPECT_EQ(realtime->watchedParts(42), (std::set<Part>{Part::metadata, Part::training}));

  // A failed read of the stream is its own business: nothing escapes, the follow-up goes on.
  int uncaught = 0;
  loop.setUncaughtErrorHandler([&](std::exception_ptr) { ++uncaught; });
  streams[42][0].addError(std::make_exception_ptr(std::runtime_error("read failed")));
  loop.runUntilIdle();
  EXPECT_EQ(uncaught, 0);
  EXPECT_TRUE(realtime->isListening(42));

  realtime->stopListeningSheetStatus(42);
  EXPECT_FALSE(realtime->isListening(42));
  // Checked on the controller as well as on the manager, since forgetting the id without
  // cancelling the stream would leave the old subscription alive.
  EXPECT_FALSE(streams[42][0].hasListener());
  realtime->listenSheetStatus(42, {Part::content});
  EXPECT_EQ(streams[42].size(), 2u);
  EXPECT_EQ(realtime->watchedParts(42), std::set<Part>{Part::content});  // forgotten with the old subscription
}

TEST_F(SheetRealtimeManagerTest, SettlesOnlyWhenEveryWatchedPartAndQuizIsFinished) {
  struct Case {
    const char* name;
    Json held;
    std::vector<Part> watched;
    Json frame;
    // Whether the subscription outlives the frame. It ends only when the frame changes something
    // and leaves every watched part finished.
    bool listening;
    std::size_t rereads;
    CS content;
  };
  // Finishing metadata costs one re-read and settling costs another. With only metadata running, a
  // frame that finishes it does both, hence 2; if content still runs, only the first happens,
  // hence 1. Training also waits for the quizzes: its own status is done in the fourth case, but
  // q1 is in progress, so listening goes on. The last row carries status code 99, which cannot be
  // read, so local content stays in progress.
  const std::vector<Case> cases{
      {"an unchanged frame ends nothing, all done or not", rowWith({}), {Part::metadata, Part::content}, rowWith({}),
       true, 0, CS::done},
      {"content done settles, then one re-read", rowWith({.content = CS::inProgress}), {Part::metadata, Part::content},
       rowWith({}), false, 1, CS::done},
      {"failed counts as finished", rowWith({.content = CS::inProgress}), {Part::content},
       rowWith({.content = CS::failed}), false, 1, CS::failed},
      {"a quiz still being made holds the training", rowWith({.training = CS::inProgress}, CS::inProgress),
       {Part::training}, rowWith({}, CS::inProgress), true, 0, CS::done},
      {"metadata done while content runs: one re-read", rowWith({.content = CS::inProgress, .metadata = CS::inProgress}),
       {Part::metadata, Part::content}, rowWith({.content = CS::inProgress}), true, 1, CS::inProgress},
      {"metadata done settling the sheet: two re-reads", rowWith({.metadata = CS::inProgress}),
       {Part::metadata, Part::content}, rowWith({}), false, 2, CS::done},
      {"a malformed row is dropped", rowWith({.content = CS::inProgress}), {Part::content},
       [] { auto r = rowWith({}); r["status"]["content"] = 99; return r; }(), true, 0, CS::inProgress},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hold(c.held);
    realtime->listenSheetStatus(42, c.watched);
    // The re-read must answer with the frame's row. If it still answered with the held one, it
    // would bring back the old statuses and hide what the frame did.
    backendRow = c.frame;
    frame(c.frame);
    EXPECT_EQ(realtime->isListening(42), c.listening);
    EXPECT_EQ(rereads(), c.rereads);
    EXPECT_EQ(contentOf42(), c.content);
    // Some cases leave the subscription open. Without this stop, their watched parts would be
    // merged into those of the next case.
    realtime->stopListeningSheetStatus(42);
  }

  // A sheet that is not loaded is never patched; its subscription stays.
  realtime->listenSheetStatus(99, {Part::content});
  frame(rowWith({}), 99);
  EXPECT_TRUE(realtime->isListening(99));
}

// The frame finishes both watched parts, so its follow-up would normally go on from the metadata
// re-read to settling. The restart happens while that re-read is waiting, and the late
// continuation must notice that its subscription is no longer the current one.
TEST_F(SheetRealtimeManagerTest, AFrameOfAReplacedSubscriptionDoesNotEndTheNewOne) {
  hold(rowWith({.metadata = CS::inProgress}));
  realtime->listenSheetStatus(42, {Part::metadata, Part::content});
  deferRereads = true;
  // Must come before frame(), because the GET is sent while frame() runs the loop.
  http->deferNext();
  frame(rowWith({}));  // metadata done: the re-read waits
  ASSERT_EQ(rereads(), 1u);

  realtime->stopListeningSheetStatus(42);  // the sheet screen restarts its own
  realtime->listenSheetStatus(42, {Part::metadata, Part::content});
  // Later GETs are answered at once again, so a settling re-read by the old follow-up would
  // complete and show up in the final count.
  deferRereads = false;
  http->pendingExchange()->respond(Answer::json(200, json(rowWith({}))));
  loop.runUntilIdle();
  EXPECT_TRUE(realtime->isListening(42));
  EXPECT_TRUE(streams[42].back().hasListener());
  // Still 1: the old follow-up stopped after its first re-read instead of settling the sheet with
  // a second.
  EXPECT_EQ(rereads(), 1u);
}

TEST_F(SheetRealtimeManagerTest, AFirstFrameStillShowingTheRelaunchedAttemptKeepsTheLocalProgress) {
  hold(rowWith({.content = CS::failed}));
  http->deferNext();
  auto outcome = sheets->relaunchGeneration(42, RelaunchTarget::sheet(), realtime->listener(), nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(contentOf42(), CS::inProgress);  // marked while the request runs
  // Following starts only once the backend has accepted the relaunch; until then there is just the
  // local mark.
  EXPECT_FALSE(realtime->isListening(42));

  http->pendingExchange()->respond(Answer::json(200, {{"success", true}}));
  loop.runUntilIdle();
  EXPECT_TRUE(std::holds_alternative<RelaunchSent>(outcome.get()));
  // Metadata is already done here, yet it is watched too, because a relaunch of the sheet follows
  // both parts.
  EXPECT_EQ(realtime->watchedParts(42), (std::set<Part>{Part::metadata, Part::content}));

  // The first frame may be a read from before the relaunch: same start time, still failed.
  frame(rowWith({.content = CS::failed}, CS::done, "c0"));
  EXPECT_EQ(contentOf42(), CS::inProgress);
  EXPECT_TRUE(realtime->isListening(42));
  // A later frame with the same values is the backend's word.
  frame(rowWith({.content = CS::failed}, CS::done, "c0"));
  EXPECT_EQ(contentOf42(), CS::failed);
  EXPECT_FALSE(realtime->isListening(42));
}

TEST_F(SheetRealtimeManagerTest, RelaunchMarksLocallyAndUndoesOnRefusal) {
  // Both the memo cards and q1 have failed, so each case below starts from a state that can be
  // relaunched and must return to it.
  hold(rowWith({.memoCards = CS::failed}, CS::failed));
  struct Case {
    const char* name;
    RelaunchTarget target;
    // A function rather than a value, so that the same case can read the live status both while
    // the request runs and after the refusal.
    std::function<CS()> marked;
    CS before;
  };
  const std::vector<Case> cases{
      {"quiz", RelaunchTarget::quiz("q1"), [&] { return sheets->sheets()[0].quizzes()[0].creationStatus(); }, CS::failed},
      {"memo cards", RelaunchTarget::memoCards(), [&] { return sheets->sheets()[0].status().memoCards(); }, CS::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http->deferNext();
    auto outcome = sheets->relaunchGeneration(42, c.target, realtime->listener(), nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(c.marked(), CS::inProgress);
    // Marking changes a status only; the other fields of the sheet must survive the replacement.
    EXPECT_EQ(sheets->sheets()[0].category(), std::optional<std::string>("Histoire"));
    http->pendingExchange()->respond(Answer::json(500, json::object()));
    loop.runUntilIdle();
    ASSERT_TRUE(outcome.isDone());
    EXPECT_TRUE(std::holds_alternative<RelaunchBlocked>(outcome.get()));
    EXPECT_EQ(c.marked(), c.before);
    EXPECT_FALSE(realtime->isListening(42));
  }

  // A newer state that came in meanwhile is not undone.
  http->deferNext();
  auto refused = sheets->relaunchGeneration(42, RelaunchTarget::quiz("q1"), realtime->listener(), nullptr);
  loop.runUntilIdle();
  // The exchange is taken before the re-read below starts, so the refusal is sure to answer the
  // relaunch request.
  auto proxied = http->pendingExchange();
  backendRow = rowWith({}, CS::done);
  // The re-read turns q1 from the local in-progress mark to done. The undo then finds a status it
  // did not set and has to leave it, instead of putting failed back.
  await(sheets->getSheetByIdAndReplace(42));
  proxied->respond(Answer::json(500, json::object()));
  loop.runUntilIdle();
  EXPECT_TRUE(std::holds_alternative<RelaunchBlocked>(refused.get()));
  EXPECT_EQ(sheets->sheets()[0].quizzes()[0].creationStatus(), CS::done);

  // Ignored without a request: a podcast without its manager, a sheet not loaded.
  http->clearLog();
  auto podcast = sheets->relaunchGeneration(42, RelaunchTarget::podcast(), realtime->listener(), nullptr);
  auto unloaded = sheets->relaunchGeneration(99, RelaunchTarget::sheet(), realtime->listener(), nullptr);
  loop.runUntilIdle();
  EXPECT_TRUE(std::holds_alternative<RelaunchIgnored>(podcast.get()));
  EXPECT_TRUE(std::holds_alternative<RelaunchIgnored>(unloaded.get()));
  EXPECT_THAT(http->requests(), IsEmpty());
}

TEST_F(SheetRealtimeManagerTest, APodcastRelaunchMarksThePodcastManager) {
  hold(rowWith({}));
  auto podcasts = PodcastManager::create(client());
  http->deferNext();
  auto outcome = sheets->relaunchGeneration(42, RelaunchTarget::podcast(), realtime->listener(), podcasts);
  loop.runUntilIdle();
  ASSERT_TRUE(podcasts->podcastFor(42));
  EXPECT_EQ(podcasts->podcastFor(42)->creationStatus, CS::inProgress);
  EXPECT_EQ(sheets->sheets()[0].status().content(), CS::done);  // the sheet itself is not marked
  http->pendingExchange()->respond(Answer::json(500, json::object()));
  loop.runUntilIdle();
  EXPECT_TRUE(std::holds_alternative<RelaunchBlocked>(outcome.get()));
  // Either no podcast entry or one in another status is accepted after the refusal; the test only
  // rules out a leftover in-progress mark.
  EXPECT_FALSE(podcasts->podcastFor(42) && podcasts->podcastFor(42)->creationStatus == CS::inProgress);
}

}  // namespace
}  // namespace quorvel
