/*
 * Checks how an HTTP status chooses the sender's next step, how long the backoff waits, and how
 * the uploader drains its queue through sends, retries, renewals and shutdown. Rig joins a real
 * queue folder, a fake clock, an event loop and a sender that answers from a script, so nothing
 * touches the network or waits in real time. A test queues segments, sets the script and flags,
 * flushes until the loop is idle, then compares what was sent with what is still on disk. Moving
 * the fake clock is what makes a pending retry fire.
 */
#include "frameworks/vorlix_analytics/replay_uploader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <set>

#include "frameworks/vorlix_analytics/send_outcome.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SendOutcomeTest, StatusesMapToWhatTheSenderDoesNext) {
  struct Case {
    std::optional<int> status;
    SendOutcome outcome;
  };
  // `done` covers refusals as well as successes: 400, 404 and 413 end the matter for a segment
  // just as 200 does. Only 408, 429, the 5xx codes and a missing answer ask for a later retry,
  // while 401 and 403 have outcomes of their own.
  const std::vector<Case> cases = {
      {200, SendOutcome::done},       {204, SendOutcome::done},         {299, SendOutcome::done},
      {400, SendOutcome::done},       {404, SendOutcome::done},         {413, SendOutcome::done},
      {401, SendOutcome::unauthorized}, {403, SendOutcome::disabled},   {408, SendOutcome::retryLater},
      {429, SendOutcome::retryLater}, {500, SendOutcome::retryLater},   {503, SendOutcome::retryLater},
      {std::nullopt, SendOutcome::retryLater}, {302, SendOutcome::done},
  };
  for (const auto& c : cases) EXPECT_EQ(makeSendOutcome(c.status), c.outcome) << c.status.value_or(-1);
}

TEST(BackoffTest, IngestDoublesFromFiveSecondsUpToFiveMinutes) {
  const auto backoff = Backoff::ingest();
  // The wait is 5 s doubled once per attempt and capped at 300 s: attempt 5 gives 160 s, and
  // attempt 6 would give 320 s but is cut to 300 s. INT_MAX shows that the doubling must not
  // overflow, and a negative attempt counts as 0.
  const std::vector<std::pair<int, std::chrono::milliseconds>> cases = {
      {0, 5s}, {1, 10s}, {2, 20s}, {5, 160s}, {6, 300s}, {7, 300s}, {100, 300s}, {INT_MAX, 300s}, {-3, 5s}};
  for (const auto& [attempt, delay] : cases) EXPECT_EQ(backoff.delay(attempt), delay) << attempt;
}

// A sender that answers from a script (the last answer repeats) and records
// what it was given.
class ScriptedSender final : public ReplaySegmentSender {
 public:
  struct Sent {
    std::int64_t seq = 0;
    std::string sentAt;
    std::string video;
  };
  std::deque<std::optional<int>> answers;
  std::vector<Sent> sent;
  // Runs after the send is recorded and before its answer is given, so a test can change consent
  // or the queue while the send is in flight.
  std::function<void(std::size_t index)> onSend;

  tk::Future<std::optional<SdkAnswer>> send(std::string metaJson, std::string video) override {
    const auto meta = ReplaySegmentMeta::decode(metaJson);
    // A seq of -1 marks a meta that could not be decoded, so such a send would stand out in the
    // expected list.
    sent.push_back({meta ? meta->seq : -1, meta ? meta->sentAt : "", std::move(video)});
    if (onSend) onSend(sent.size() - 1);
    // An empty script answers 200. A nullopt entry in the script stands for no answer at all.
    std::optional<int> status = answers.empty() ? std::optional<int>(200) : answers.front();
    // The last answer is never popped, so {200, 503} gives 200 once and 503 for each later send.
    if (answers.size() > 1) answers.pop_front();
    co_return status ? std::optional<SdkAnswer>(SdkAnswer{*status, ""}) : std::nullopt;
  }
};

// Holds one uploader with all it depends on. The loop is built from `clock`, so `clock` has to be
// declared first. The callbacks capture `this`, which is why a Rig can be neither copied nor
// assigned.
struct Rig {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  fs::path root;
  std::shared_ptr<ScriptedSender> sender = std::make_shared<ScriptedSender>();
  bool consent = true;
  bool reauthorizes = true;
  int reauthorizations = 0;
  int disabledCalls = 0;
  std::shared_ptr<ReplayUploader> uploader;

  Rig() {
    std::string pattern = (fs::temp_directory_path() / "replay_uploader_XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    ReplayUploader::Dependencies deps;
    deps.sender = sender;
    // Reads the flag at each call, so a test can withdraw consent in the middle of a drain.
    deps.canSend = [this] { return consent; };
    deps.reauthorize = [this]() -> tk::Future<bool> {
      ++reauthorizations;
      // Renewing takes a while: the next send's time differs.
      clock.setWallTime(clock.now() + 1s);
      co_return reauthorizes;
    };
    // This only counts the call; the removal of the queue folder, checked in the table test, is
    // the uploader's own work.
    deps.onDisabled = [this]() -> tk::Future<void> {
      ++disabledCalls;
      co_return;
    };
    uploader = ReplayUploader::make(ReplayUploadQueue(queueDir(), clock), std::move(deps));
  }
  ~Rig() {
    // The uploader is released while the clock, the loop and the folder it works with still exist.
    uploader.reset();
    fs::remove_all(root);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  [[nodiscard]] fs::path queueDir() const { return root / "queue"; }

  fs::path video(std::int64_t seq) const {
    const auto path = root / ("scratch-" + std::to_string(seq) + ".mp4");
    // The content names its seq, so a test can tell whether a video was sent together with its own
    // meta.
    std::ofstream(path, std::ios::binary) << "video " << seq;
    return path;
  }
  static ReplaySegmentMeta meta(std::int64_t seq) {
    ReplaySegmentMeta meta;
    meta.sessionId = "s";
    meta.seq = seq;
    meta.startedAt = "2025-01-01T00:00:00.000Z";
    meta.endedAt = "2025-01-01T00:00:10.000Z";
    return meta;
  }
  // Goes straight to the queue and past the uploader, so no send starts until a flush.
  void queueSegment(std::int64_t seq) { uploader->queue().enqueueSegment(meta(seq), video(seq)); }

  [[nodiscard]] std::vector<std::int64_t> remaining() const {
    std::vector<std::int64_t> seqs;
    for (const auto& entry : uploader->queue().listQueueEntries()) {
      std::ifstream in(entry.meta);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Dereferenced unchecked: this relies on the uploader having already dropped an unreadable
      // meta from the folder.
      seqs.push_back(ReplaySegmentMeta::decode(text)->seq);
    }
    return seqs;
  }
  [[nodiscard]] std::vector<std::int64_t> sentSeqs() const {
    std::vector<std::int64_t> seqs;
    for (const auto& s : sender->sent) seqs.push_back(s.seq);
    return seqs;
  }
  void flush(bool reset) {
    // The future is held until the loop is idle. With `reset` true, a flush also ends a pending
    // retry wait.
    auto done = uploader->flush(reset);
    loop.runUntilIdle();
  }
  // The wait until the next send, in whole seconds of fake time; none within 10 min.
  std::optional<std::chrono::seconds> nextSendIn() {
    // This really moves the clock and lets the retry send, so it changes the state it measures and
    // belongs after the other checks. The 600 s bound is above the 300 s cap, so a pending retry
    // of any attempt is found.
    const auto before = sender->sent.size();
    for (std::chrono::seconds waited{1}; waited <= 600s; ++waited) {
      clock.advance(1s);
      if (sender->sent.size() > before) return waited;
    }
    return std::nullopt;
  }
};

TEST(ReplayUploaderTest, DrainsSendsRetriesRenewsAndStops) {
  // The defaults describe a drain with no trouble, so a case names only what differs. Designated
  // initialisers must follow the order of these fields.
  struct Case {
    const char* name;
    int queued = 0;
    std::deque<std::optional<int>> answers;
    bool reauthorizes = true;
    bool consent = true;
    std::function<void(Rig&)> prepare;              // before the first flush
    std::function<void(Rig&, std::size_t)> onSend;  // while a send is in flight
    std::function<void(Rig&)> then;                 // after the first drain
    std::vector<std::int64_t> sent;
    std::vector<std::int64_t> remaining;
    int attempt = 0;
    int reauthorizations = 0;
    int disabledCalls = 0;
    std::optional<std::chrono::seconds> nextSendIn;
  };
  // `attempt` counts failures and the wait follows from the count before it: the first failure
  // waits 5 s, the second 10 s. In "a later failure", seq 2 gets 503, is sent again 5 s later,
  // gets 429 and then waits 10 s. A 401 is renewed once per drain; a second one counts as a
  // failure. A purge removes the wait but leaves `attempt` at 1.
  const std::vector<Case> cases = {
      {.name = "all accepted, in name order", .queued = 3, .answers = {200},
       .sent = {1, 2, 3}, .remaining = {}},
      {.name = "the second asks to wait", .queued = 3, .answers = {200, 503},
       .sent = {1, 2}, .remaining = {2, 3}, .attempt = 1, .nextSendIn = 5s},
      {.name = "a later failure waits longer", .queued = 3, .answers = {200, 503, 429},
       .then = [](Rig& r) { r.clock.advance(5s); },
       .sent = {1, 2, 2}, .remaining = {2, 3}, .attempt = 2, .nextSendIn = 10s},
      {.name = "no answer is a wait", .queued = 1, .answers = {std::nullopt},
       .sent = {1}, .remaining = {1}, .attempt = 1, .nextSendIn = 5s},
      {.name = "unauthorized, renewed, sent again", .queued = 2, .answers = {401, 200},
       .sent = {1, 1, 2}, .remaining = {}, .reauthorizations = 1},
      {.name = "unauthorized twice in one drain", .queued = 2, .answers = {401, 401},
       .sent = {1, 1}, .remaining = {1, 2}, .attempt = 1, .reauthorizations = 1, .nextSendIn = 5s},
      {.name = "renewal refused", .queued = 1, .answers = {401}, .reauthorizes = false,
       .sent = {1}, .remaining = {1}, .attempt = 1, .reauthorizations = 1, .nextSendIn = 5s},
      {.name = "renewed but consent withdrawn meanwhile", .queued = 1, .answers = {401},
       .onSend = [](Rig& r, std::size_t) { r.consent = false; },
       .sent = {1}, .remaining = {1}, .reauthorizations = 1},
      {.name = "disabled drops every segment", .queued = 3, .answers = {403},
       .sent = {1}, .remaining = {}, .disabledCalls = 1},
      {.name = "a missing video is dropped unsent", .queued = 2, .answers = {200},
       .prepare = [](Rig& r) { fs::remove(r.uploader->queue().listQueueEntries()[0].video); },
       .sent = {2}, .remaining = {}},
      {.name = "an unreadable meta is dropped unsent", .queued = 2, .answers = {200},
       .prepare = [](Rig& r) { std::ofstream(r.uploader->queue().listQueueEntries()[1].meta) << "{"; },
       .sent = {1}, .remaining = {}},
      {.name = "no consent sends nothing", .queued = 2, .consent = false,
       .sent = {}, .remaining = {1, 2}},
      {.name = "consent withdrawn during a drain", .queued = 3, .answers = {200},
       .onSend = [](Rig& r, std::size_t) { r.consent = false; },
       .sent = {1}, .remaining = {2, 3}},
      {.name = "ten flushes during a drain make one more",
       .queued = 1, .answers = {200},
       .onSend =
           [](Rig& r, std::size_t index) {
             // All ten calls arrive while seq 1 is in flight and merge into one further drain,
             // which sends seq 2. If more drains followed, one of them would find seq 3 and send
             // it too.
             if (index == 0) {
               r.queueSegment(2);
               for (int i = 0; i < 10; ++i) auto coalesced = r.uploader->flush(false);
             } else if (index == 1) {
               r.queueSegment(3);  // lands after the further drain listed the queue
             }
           },
       .sent = {1, 2}, .remaining = {3}},
      {.name = "a reset flush ends the wait", .queued = 2, .answers = {503, 200},
       .then = [](Rig& r) { r.flush(true); },
       .sent = {1, 1, 2}, .remaining = {}},
      {.name = "a purge ends the wait", .queued = 2, .answers = {503},
       .then = [](Rig& r) { auto purged = r.uploader->purgeQueue(); },
       .sent = {1}, .remaining = {}, .attempt = 1},
      {.name = "enqueue sends at once", .answers = {200},
       .then = [](Rig& r) {
         auto done = r.uploader->enqueue(Rig::meta(8), r.video(8));
         r.loop.runUntilIdle();
       },
       .sent = {8}, .remaining = {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The clock stands still here, so the names share one time and sort by seq.
    for (int seq = 1; seq <= c.queued; ++seq) rig.queueSegment(seq);
    rig.sender->answers = c.answers;
    rig.reauthorizes = c.reauthorizes;
    rig.consent = c.consent;
    // Has to follow the queueing, since some cases damage files of entries that are already
    // queued.
    if (c.prepare) c.prepare(rig);
    // Set only when the case has a hook: a wrapper around an empty std::function would throw when
    // called.
    if (c.onSend) rig.sender->onSend = [&rig, &c](std::size_t index) { c.onSend(rig, index); };
    rig.flush(false);
    if (c.then) c.then(rig);
    rig.loop.runUntilIdle();

    EXPECT_EQ(rig.sentSeqs(), c.sent);
    EXPECT_EQ(rig.remaining(), c.remaining);
    EXPECT_EQ(rig.uploader->attempt(), c.attempt);
    EXPECT_EQ(rig.reauthorizations, c.reauthorizations);
    EXPECT_EQ(rig.disabledCalls, c.disabledCalls);
    // Being disabled removes the folder itself, which an empty listing alone would not show.
    if (c.disabledCalls > 0) EXPECT_FALSE(fs::exists(rig.queueDir()));
    for (const auto& s : rig.sender->sent) EXPECT_EQ(s.video, "video " + std::to_string(s.seq));
    EXPECT_EQ(rig.uploader->isRetryPending(), c.nextSendIn.has_value());
    // The retry that nextSendIn provokes would run the case's hook again.
    rig.sender->onSend = nullptr;
    EXPECT_EQ(rig.nextSendIn(), c.nextSendIn);
  }
}

TEST(ReplayUploaderTest, EachSendCarriesItsOwnSentAt) {
  Rig rig;
  rig.queueSegment(1);
  rig.sender->answers = {401, 200};
  rig.flush(false);
  ASSERT_EQ(rig.sender->sent.size(), 2U);
  const auto first = parseReplayTimestamp(rig.sender->sent[0].sentAt);
  const auto second = parseReplayTimestamp(rig.sender->sent[1].sentAt);
  ASSERT_TRUE(first && second);
  // The renewal moves the clock on by 1 s between the two sends, so the first stamp lies exactly 1
  // s behind the present time. A stamp taken once per segment would make both equal.
  EXPECT_EQ(*first, rig.clock.now() - 1s);
  EXPECT_EQ(*second, rig.clock.now());
}

}  // namespace
}  // namespace vorlix::native
