/*
 * Follows a recorded segment from the frame buffer through encoding to the uploader, and checks
 * what starting, backgrounding, consent, disabling and purging do to it on the way. The recorder
 * is real; the encoder is scripted and the uploader only notes its calls. File work waits on a
 * hand-driven queue and its outcome comes back over the main loop, so a test sees a result only
 * after running both, in that order. An open segment lives in the caches folder under "segment",
 * and its video is written under "encoding" before the uploader is given it. Tests that loop over
 * cases shut the recorder down and clean up after each one, because the shared recorder and the
 * folders outlast a case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <variant>

#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"

namespace vorlix::native::testing {
namespace {

using Failure = ReplayVideoEncoder::Failure;

// Finalization for real, with an encoder that writes a file of a scripted
// size or fails (leaving a partial file, as a real one may).
class ReplayRecorderTest : public ReplayFixture {
 protected:
  void SetUp() override {
    ReplayFixture::SetUp();
    auto& env = ReplayEnvironment::shared();
    env.finalizeSegment = nullptr;
    env.encodeVideo = [this](const std::vector<ReplayVideoEncoder::Frame>& frames, int width, int height,
                             const std::filesystem::path& url) -> tl::expected<void, Failure> {
      // Noted before the outcome is looked at, so failed attempts are counted too. Tests use this
      // to show that the encoder was or was not asked.
      encodedFrames.push_back(frames.size());
      encodedSizes.emplace_back(width, height);
      // A number is the size of the file to write. A failure still writes 100 bytes before the
      // error is returned, so that there is a file for the recorder to clean up.
      const auto bytes = std::holds_alternative<std::uintmax_t>(outcome) ? std::get<std::uintmax_t>(outcome) : 100;
      std::ofstream(url, std::ios::binary) << std::string(bytes, 'v');
      if (auto* failure = std::get_if<Failure>(&outcome)) return tl::unexpected(*failure);
      return {};
    };
    env.log = [this](const std::string& line) { logLines.push_back(line); };
  }

  // A segment in the buffer as a killed run or the tick leaves it.
  void bufferSegment(std::int64_t seq, int frames = 2) {
    // Writes straight into the folder the recorder uses, so the next finalization picks the
    // segment up as its own. The core must have a session id, since it is dereferenced here.
    ReplayFrameBuffer buffer(cachesBase() / "segment");
    ReplaySegmentMeta meta;
    meta.sessionId = *core->sessionId;
    meta.seq = seq;
    meta.startedAt = formatReplayTimestamp(clock.now());
    meta.width = 780;
    meta.height = 1688;
    buffer.writeSegmentMeta(meta);
    // The pictures are 16 by 16 although the metadata says 780 by 1688. The scripted encoder looks
    // only at the number of frames and the size it is passed.
    for (int i = 0; i < frames; ++i) buffer.writeFrameImage(solidImage(16, 16, 0, 0, 255), i * 1000);
  }

  std::vector<std::filesystem::path> scratchFiles() const {
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    // If the folder does not exist, the error code keeps the iterator from throwing and it equals
    // the end, so the result is an empty list.
    for (std::filesystem::directory_iterator it(cachesBase() / "encoding", ignored), end; it != end; ++it) {
      files.push_back(it->path());
    }
    return files;
  }

  // Sequence numbers in the order of the calls, so tests can check order and duplicates as well as
  // presence.
  std::vector<std::int64_t> enqueuedSeqs() const {
    std::vector<std::int64_t> seqs;
    for (const auto& call : uploader->calls) {
      if (call.name == "enqueue") seqs.push_back(call.meta->seq);
    }
    return seqs;
  }

  bool called(const std::string& name) const {
    const auto names = uploader->names();
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // The loop runs on both sides of the drain: the first pass lets main-loop work post to the
  // queue, and the second delivers what the queue sends back, such as the end of a background
  // task.
  void settle() {
    loop.runUntilIdle();
    io->drain();
    loop.runUntilIdle();
  }

  // The default is a successful video of 4096 bytes. The type is spelled out so that the variant
  // holds a size.
  std::variant<std::uintmax_t, Failure> outcome = std::uintmax_t{4096};
  std::vector<std::size_t> encodedFrames;
  std::vector<std::pair<int, int>> encodedSizes;
  std::vector<std::string> logLines;
};

TEST_F(ReplayRecorderTest, MadeWithAnUploaderForItsProjectQueue) {
  auto recorder = std::make_shared<ReplayRecorder>("project1", ReplayEnvironment::shared());
  ASSERT_TRUE(uploader->settings);
  EXPECT_EQ(uploader->settings->queueDirectory, supportBase() / "queue");
  EXPECT_EQ(uploader->settings->appId, "project1");
  // The consent copy follows what the recorder last read, whatever thread asks.
  core->replayConsent = ConsentState::undecided;
  // The uploader's check reads a stored copy of the consent, and this call is what refreshes it.
  // Changing the core alone would not show in canSend.
  recorder->replayConsent();
  EXPECT_FALSE(uploader->settings->canSend());
  core->replayConsent = ConsentState::granted;
  recorder->replayConsent();
  EXPECT_TRUE(uploader->settings->canSend());

  // The backend switching replay off reaches the shared recorder on the main loop.
  ReplayRecorder::sharedRecorder() = recorder;
  bufferSegment(0);
  // The callback only posts to the main loop, so the recorder is still enabled on the next line.
  // After settling, the queue is purged and the open buffer removed.
  uploader->settings->onDisabled();
  EXPECT_FALSE(recorder->isDisabled());
  settle();
  EXPECT_TRUE(recorder->isDisabled());
  EXPECT_TRUE(called("purgeQueue"));
  EXPECT_FALSE(std::filesystem::exists(cachesBase() / "segment"));
}

// Without a config there is no recorder, and the folders are deleted only if the SDK is
// unavailable as well. With a config the recorder exists whatever the consent: denied purges the
// queue and drops the leftover, while undecided still queues it, leaving the sending to the
// uploader's consent check.
TEST_F(ReplayRecorderTest, AvailabilityDecidesOnRecorderAndFiles) {
  const VorlixReplayConfig config{};
  struct Case {
    const char* name;
    ReplayAvailability availability;
    ConsentState consent;
    bool keepsRecorder;
    bool keepsFolders;
    bool leftoverQueued;
    bool purged;
  };
  const Case cases[] = {
      {"unavailable without config", {VorlixInitResult::unavailable(), std::nullopt}, ConsentState::granted, false,
       false, false, false},
      {"ready without config", {VorlixInitResult::ready(), std::nullopt}, ConsentState::granted, false, true, false,
       false},
      {"not configured", {VorlixInitResult::notConfigured(), std::nullopt}, ConsentState::granted, false, true, false,
       false},
      {"configured, denied", {VorlixInitResult::ready(), config}, ConsentState::denied, true, true, false, true},
      {"configured, undecided", {VorlixInitResult::ready(), config}, ConsentState::undecided, true, true, true, false},
      {"configured, granted", {VorlixInitResult::ready(), config}, ConsentState::granted, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uploader->calls.clear();
    // Each case begins with a queue folder and segment 7 in the buffer, as if an earlier run had
    // been killed while recording.
    std::filesystem::create_directories(supportBase() / "queue");
    bufferSegment(7);
    core->replay = c.availability;
    core->replayConsent = c.consent;

    ReplayRecorder::startReplay();
    ReplayRecorder::startReplay();  // a second start changes nothing
    auto recorder = ReplayRecorder::sharedRecorder();
    settle();

    EXPECT_EQ(ReplayRecorder::sharedRecorder() != nullptr, c.keepsRecorder);
    EXPECT_EQ(std::filesystem::exists(supportBase() / "queue"), c.keepsFolders);
    EXPECT_EQ(std::filesystem::exists(cachesBase()), c.keepsFolders);
    // The list is compared whole, so the second start must not queue segment 7 again.
    EXPECT_EQ(enqueuedSeqs(), c.leftoverQueued ? std::vector<std::int64_t>{7} : std::vector<std::int64_t>{});
    EXPECT_EQ(called("purgeQueue"), c.purged);
    // Whatever happened, the leftover segment is no longer in the buffer.
    if (c.keepsRecorder) EXPECT_FALSE(std::filesystem::exists(cachesBase() / "segment" / "segment.json"));

    // The recorder is null in the cases without a config. The others are stopped before the shared
    // pointer is dropped, and the work this queues is run before the next case sets up its files.
    if (recorder) recorder->deactivateRecorder();
    ReplayRecorder::sharedRecorder().reset();
    settle();
  }
}

TEST_F(ReplayRecorderTest, ActivationAsksForOneResetFlush) {
  auto recorder = std::make_shared<ReplayRecorder>("project1", ReplayEnvironment::shared());
  ReplayRecorder::sharedRecorder() = recorder;
  recorder->activateRecorder();
  recorder->activateRecorder();
  loop.runUntilIdle();
  // Two activations give one flush, so the second finds the recorder already active.
  ASSERT_EQ(uploader->names(), std::vector<std::string>{"flush"});
  EXPECT_TRUE(uploader->calls[0].resetBackoff);
  EXPECT_TRUE(recorder->isTicking());

  // Disabling is final for this recorder: a later activation neither flushes nor makes it active
  // again.
  recorder->disableReplay(false);
  uploader->calls.clear();
  recorder->activateRecorder();
  EXPECT_TRUE(uploader->calls.empty());
  EXPECT_FALSE(recorder->isActive());
}

TEST_F(ReplayRecorderTest, BackgroundClosesTheSegmentAndFinalizesItUnderABackgroundTask) {
  auto recorder = startRecorder();
  advance(3s);
  ASSERT_TRUE(recorder->segment());
  // Read before deactivating, because the segment is gone from the recorder right afterwards. The
  // encoder must later be given exactly this many frames.
  const auto frames = recorder->segment()->frames;
  ASSERT_GT(frames, 0);

  recorder->deactivateRecorder();
  EXPECT_FALSE(recorder->segment());
  // The task is begun when the segment closes, before any queued work has run, so the app already
  // has its extra time when encoding starts.
  EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 1u);
  io->drain();
  EXPECT_EQ(enqueuedSeqs(), std::vector<std::int64_t>{0});
  ASSERT_EQ(encodedFrames, std::vector<std::size_t>{static_cast<std::size_t>(frames)});
  EXPECT_EQ(encodedSizes[0], std::make_pair(780, 1688));
  EXPECT_TRUE(uploader->calls.back().meta->sentAt.empty());
  EXPECT_FALSE(uploader->calls.back().meta->endedAt.empty());
  EXPECT_TRUE(std::filesystem::exists(uploader->calls.back().video));
  // The task ends on the main loop, after the outcome.
  EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 1u);
  loop.runUntilIdle();
  EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 0u);
}

TEST_F(ReplayRecorderTest, ExpiredBackgroundTaskEndsOnceAndTheFinalizationStillRuns) {
  auto recorder = startRecorder();
  bufferSegment(3);
  recorder->scheduleSegmentFinalization();
  // The time runs out while the finalization is still queued. Expiry ends the task but does not
  // cancel the work: segment 3 is still enqueued, and its outcome must cope with a task that has
  // already ended.
  ios::UIApplication::shared().expireBackgroundTasks();
  EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 0u);
  settle();
  EXPECT_EQ(enqueuedSeqs(), std::vector<std::int64_t>{3});
  EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 0u);
}

// Without a purge the open segment is finished and enqueued as usual. With one it is discarded,
// and the uploader sees only the purge.
TEST_F(ReplayRecorderTest, DisablingWithOrWithoutPurge) {
  struct Case {
    bool purge;
    std::vector<std::string> uploaderCalls;
    bool bufferKept;
  };
  for (const auto& c : {Case{false, {"enqueue"}, false}, Case{true, {"purgeQueue"}, false}}) {
    SCOPED_TRACE(c.purge ? "purge" : "no purge");
    uploader->calls.clear();
    auto recorder = startRecorder();
    advance(3s);
    ASSERT_TRUE(recorder->segment());
    std::filesystem::create_directories(cachesBase() / "encoding");
    // Stands for a video left by an interrupted encoding. Only a purge removes it; plain disabling
    // leaves it where it is.
    std::ofstream(cachesBase() / "encoding" / "LEFT.mp4") << "old";

    recorder->disableReplay(c.purge);
    settle();
    EXPECT_TRUE(recorder->isDisabled());
    EXPECT_FALSE(recorder->isTicking());
    EXPECT_EQ(uploader->names(), c.uploaderCalls);
    EXPECT_FALSE(std::filesystem::exists(cachesBase() / "segment" / "segment.json"));
    // A purge leaves no recorded screen on disk, the encoder's scratch included.
    EXPECT_EQ(std::filesystem::exists(cachesBase() / "encoding" / "LEFT.mp4"), !c.purge);

    recorder->activateRecorder();
    EXPECT_FALSE(recorder->isActive());
    ReplayRecorder::sharedRecorder().reset();
    // The case without a purge leaves files behind, which must not reach the next one.
    std::filesystem::remove_all(cachesBase());
  }
}

// An encoder that cannot start turns recording off, while a failed encoding costs just that
// segment. Both are logged. Videos that are empty or too large are dropped without a log line. The
// limit is inclusive: 2,097,152 bytes, which is 2 × 1024 × 1024, is queued, and one byte more is
// not.
TEST_F(ReplayRecorderTest, EncoderOutcomes) {
  struct Case {
    const char* name;
    std::variant<std::uintmax_t, Failure> outcome;
    std::vector<std::string> log;
    bool disables;
    bool queued;
  };
  const Case cases[] = {
      {"encoder cannot start",
       Failure::unavailable("no writer"),
       {"[Vorlix] replay: the video encoder could not start (no writer), recording is off"},
       true,
       false},
      {"encoding failed",
       Failure::failed("no frame"),
       {"[Vorlix] replay: segment dropped, encoding failed (failed(\"no frame\"))"},
       false,
       false},
      {"at the size limit", std::uintmax_t{2'097'152}, {}, false, true},
      {"one byte over", std::uintmax_t{2'097'153}, {}, false, false},
      {"empty video", std::uintmax_t{0}, {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uploader->calls.clear();
    logLines.clear();
    outcome = c.outcome;
    auto recorder = startRecorder();
    bufferSegment(1);

    recorder->scheduleSegmentFinalization();
    settle();
    EXPECT_EQ(logLines, c.log);
    EXPECT_EQ(recorder->isDisabled(), c.disables);
    EXPECT_EQ(recorder->isTicking(), !c.disables);
    EXPECT_EQ(called("enqueue"), c.queued);
    // Only a queued video stays in the scratch folder (the queue moves it).
    EXPECT_EQ(scratchFiles().size(), c.queued ? 1u : 0u);
    // The buffer is cleared whatever the outcome, so a segment that failed is not tried again.
    EXPECT_FALSE(std::filesystem::exists(cachesBase() / "segment"));
    EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 0u);

    recorder->deactivateRecorder();
    ReplayRecorder::sharedRecorder().reset();
    std::filesystem::remove_all(cachesBase());
  }
}

TEST_F(ReplayRecorderTest, EncoderThatCannotStartLogsOnceThoughDisablingClosesAnotherSegment) {
  outcome = Failure::unavailable("no writer");
  auto recorder = startRecorder();
  advance(3s);
  // The first segment is closed and a second one opens before the failure of the first has been
  // acted on. Disabling then has to close that second segment too.
  recorder->closeSegment();
  advance(3s);
  ASSERT_TRUE(recorder->segment());
  settle();
  EXPECT_TRUE(recorder->isDisabled());
  // Disabling can queue work of its own, and this second round runs it. The encoder must still
  // have been asked only once, with one log line.
  settle();
  EXPECT_EQ(logLines.size(), 1u);
  EXPECT_EQ(encodedFrames.size(), 1u);
  EXPECT_TRUE(scratchFiles().empty());
  EXPECT_FALSE(std::filesystem::exists(cachesBase() / "segment"));
  EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 0u);
}

TEST_F(ReplayRecorderTest, FinalizationsKeepCloseOrderAndAPurgeComesAfterThem) {
  auto recorder = startRecorder();
  // Both segments use the same buffer folder, so each is written from the queue just ahead of its
  // own finalization. Written directly, the second would be there before the first was finalized.
  // Their frame counts, 2 and 1, tell them apart.
  io->post([this] { bufferSegment(0); });
  recorder->scheduleSegmentFinalization();
  io->post([this] { bufferSegment(1, 1); });
  recorder->scheduleSegmentFinalization();
  // Posted last and so run last: both videos are enqueued first, and the purge then clears them
  // from the scratch folder.
  recorder->purgeReplayStorage();
  settle();
  EXPECT_EQ(uploader->names(), (std::vector<std::string>{"enqueue", "enqueue", "purgeQueue"}));
  EXPECT_EQ(enqueuedSeqs(), (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(encodedFrames, (std::vector<std::size_t>{2, 1}));
  EXPECT_TRUE(scratchFiles().empty());
}

TEST_F(ReplayRecorderTest, WithoutAnUploaderSegmentsAreDroppedUnencoded) {
  // Has to be set before the recorder is made, since it asks for its uploader on construction.
  ReplayEnvironment::shared().makeUploader = [](ReplayUploading::Settings) { return nullptr; };
  auto recorder = startRecorder();
  bufferSegment(0);
  recorder->scheduleSegmentFinalization();
  settle();
  // With nowhere to send the video, the encoder is not asked at all. The buffer is still cleared
  // and the background task still ends.
  EXPECT_TRUE(encodedFrames.empty());
  EXPECT_FALSE(std::filesystem::exists(cachesBase() / "segment"));
  EXPECT_EQ(ios::UIApplication::shared().backgroundTaskCount(), 0u);
}

}  // namespace
}  // namespace vorlix::native::testing
