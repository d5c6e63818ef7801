/*
 * Runs the on-disk queue of replay segments against a real temporary folder, where an entry is a
 * video file beside a JSON meta file with the same stem. The fixture gives each test its own root;
 * scratch videos start in an `encoding` folder under it, and enqueueing moves them into the queue
 * folder. Names begin with the fake clock's time and then the sequence number, so a test that
 * moves the clock by hand also controls the listing order. A replacement rename function can be
 * passed in to play a move that fails.
 */
#include "frameworks/vorlix_analytics/replay_upload_queue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vorlix::native {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  // An ofstream does not create missing parent folders; without this the write would fail with no
  // error shown.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file of `bytes` apparent size without writing them.
void writeSized(const fs::path& path, std::uintmax_t bytes) {
  // resize_file fails on a path that does not exist, so an empty file has to be there first.
  writeFile(path, "");
  fs::resize_file(path, bytes);
}

ReplaySegmentMeta metaFor(std::int64_t seq) {
  ReplaySegmentMeta meta;
  meta.sessionId = "session-1";
  meta.seq = seq;
  meta.startedAt = "2025-01-01T00:00:00.000Z";
  meta.endedAt = "2025-01-01T00:00:10.000Z";
  meta.width = 780;
  meta.height = 1688;
  return meta;
}

class ReplayUploadQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "replay_queue_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the name it returns is
    // that same buffer; `root` takes its own copy before `pattern` goes.
    root = ::mkdtemp(pattern.data());
    queueDir = root / "vorlix" / "replay" / "app" / "queue";
  }
  void TearDown() override { fs::remove_all(root); }

  ReplayUploadQueue queue(ReplayUploadQueue::Rename rename = nullptr) const {
    // The queue keeps reading the fixture's clock after it is built: tests advance `clock` on a
    // live queue and expect later names. An empty `rename` selects the real one.
    return ReplayUploadQueue(queueDir, clock, ReplayUploadQueue::kMaxBytes, std::move(rename));
  }
  fs::path scratchVideo(const std::string& bytes, const std::string& name = "scratch.mp4") const {
    const auto path = root / "encoding" / name;
    writeFile(path, bytes);
    return path;
  }
  std::vector<std::int64_t> listedSeqs(const ReplayUploadQueue& q) const {
    std::vector<std::int64_t> seqs;
    // The decoded meta is dereferenced unchecked, so this helper is only for queues whose metas
    // came from enqueueSegment, not for the hand-written "x" files used further down.
    for (const auto& entry : q.listQueueEntries()) seqs.push_back(ReplaySegmentMeta::decode(readAll(entry.meta))->seq);
    return seqs;
  }

  fs::path root;
  fs::path queueDir;
  // These 13 digits come back unchanged as the name prefix that the enqueue test matches.
  tk::FakeClock clock{tk::Clock::WallTime{std::chrono::milliseconds{1735689600123}}};
};

TEST_F(ReplayUploadQueueTest, BaseNamesPadTimeAndSeq) {
  // Padding time to 13 digits and seq to 5 makes plain name order equal to order by time, then by
  // seq.
  EXPECT_EQ(ReplayUploadQueue::baseName(0, 0, "ABCDEF12"), "0000000000000-00000-ABCDEF12");
  EXPECT_EQ(ReplayUploadQueue::baseName(1735689600123, 42, "0F0F0F0F"), "1735689600123-00042-0F0F0F0F");
  // The padding is a minimum width: a seven-digit seq is kept whole, not cut to five.
  EXPECT_EQ(ReplayUploadQueue::baseName(1, 1234567, "ZZZZZZZZ"), "0000000000001-1234567-ZZZZZZZZ");
}

TEST_F(ReplayUploadQueueTest, EnqueueMovesTheVideoInBesideItsMetaCreatingTheFolder) {
  const auto q = queue();
  const auto video = scratchVideo("mp4-bytes");
  ASSERT_TRUE(q.enqueueSegment(metaFor(7), video));

  EXPECT_FALSE(fs::exists(video));
  const auto entries = q.listQueueEntries();
  ASSERT_EQ(entries.size(), 1U);
  // The suffix differs from run to run, so only its shape is checked: eight upper-case hex digits.
  // Seq 7 becomes 00007.
  EXPECT_THAT(entries[0].meta.filename().string(), MatchesRegex("1735689600123-00007-[0-9A-F]{8}\\.json"));
  EXPECT_EQ(entries[0].video.stem(), entries[0].meta.stem());
  EXPECT_EQ(readAll(entries[0].video), "mp4-bytes");
  EXPECT_EQ(ReplaySegmentMeta::decode(readAll(entries[0].meta)), metaFor(7));
}

TEST_F(ReplayUploadQueueTest, OneMillisecondOrdersBySeqThenLaterTimesFollow) {
  const auto q = queue();
  // Seq 10 goes in before 9 within the same millisecond. The padded names end the tie the other
  // way, 00009 before 00010, while seq 1 comes last because its time prefix is one higher.
  ASSERT_TRUE(q.enqueueSegment(metaFor(10), scratchVideo("a")));
  ASSERT_TRUE(q.enqueueSegment(metaFor(9), scratchVideo("b")));
  clock.advance(std::chrono::milliseconds{1});
  ASSERT_TRUE(q.enqueueSegment(metaFor(1), scratchVideo("c")));
  EXPECT_THAT(listedSeqs(q), ElementsAre(9, 10, 1));
}

TEST_F(ReplayUploadQueueTest, ListingKeepsTheJsonAsTheEntryAndDropsOrphanVideos) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> listed;   // base names
    std::vector<std::string> remain;   // files left afterwards
  };
  // Listing also deletes: an .mp4 without its .json is removed, as 3.mp4 is here, while a .json
  // without a video is still listed. Only the last extension counts and its case matters, so
  // c.mp4.json is an entry with the stem c.mp4, and d.MP4 is neither listed nor removed as an
  // orphan.
  const std::vector<Case> cases = {
      {"orphan video", {"a.mp4"}, {}, {}},
      {"meta without video", {"a.json"}, {"a"}, {"a.json"}},
      {"stray file", {"tmp.dat", "b.json", "b.mp4"}, {"b"}, {"b.json", "b.mp4", "tmp.dat"}},
      {"order by name", {"2.json", "2.mp4", "1.json", "1.mp4", "3.mp4"}, {"1", "2"},
       {"1.json", "1.mp4", "2.json", "2.mp4"}},
      {"extension exactly", {"c.JSON", "c.mp4.json", "d.MP4"}, {"c.mp4"}, {"c.JSON", "c.mp4.json", "d.MP4"}},
  };
  for (const auto& c : cases) {
    // Files left by the case before would otherwise show up in both expected lists.
    fs::remove_all(queueDir);
    for (const auto& f : c.files) writeFile(queueDir / f, "x");
    std::vector<std::string> listed;
    for (const auto& entry : queue().listQueueEntries()) {
      listed.push_back(entry.meta.stem().string());
      // The video path is derived from the meta's stem even when no such file exists, as for
      // "a.json" alone.
      EXPECT_EQ(entry.video, queueDir / (entry.meta.stem().string() + ".mp4")) << c.name;
    }
    std::vector<std::string> remain;
    for (const auto& item : fs::directory_iterator(queueDir)) remain.push_back(item.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(remain.begin(), remain.end());
    EXPECT_EQ(listed, c.listed) << c.name;
    EXPECT_EQ(remain, c.remain) << c.name;
  }
}

TEST_F(ReplayUploadQueueTest, AMissingFolderIsEmptyAndClearingRemovesEverything) {
  const auto q = queue();
  // SetUp creates only the root, so the queue folder does not exist yet at this point.
  EXPECT_THAT(q.listQueueEntries(), IsEmpty());
  EXPECT_EQ(q.totalQueueBytes(), 0U);
  q.clearQueue();  // nothing to clear is fine

  writeFile(queueDir / "tmp.dat", std::string(100, 'x'));
  ASSERT_TRUE(q.enqueueSegment(metaFor(1), scratchVideo(std::string(50, 'v'))));
  // 100 stray bytes plus the 50 of the video; the meta's length depends on its encoding, so it is
  // read from disk.
  EXPECT_EQ(q.totalQueueBytes(), 150U + fs::file_size(q.listQueueEntries()[0].meta));
  q.removeQueueEntry(q.listQueueEntries()[0]);
  EXPECT_THAT(q.listQueueEntries(), IsEmpty());
  EXPECT_EQ(q.totalQueueBytes(), 100U) << "the stray file still counts";
  q.clearQueue();
  EXPECT_FALSE(fs::exists(queueDir));
}

TEST_F(ReplayUploadQueueTest, TrimmingDropsTheOldestOverTwentyMebibytes) {
  constexpr std::uintmax_t MiB = 1024 * 1024;
  const auto q = queue();
  const auto old = root / "encoding" / "old.mp4";
  writeSized(old, 19 * MiB);
  ASSERT_TRUE(q.enqueueSegment(metaFor(1), old));
  clock.advance(std::chrono::milliseconds{5});
  const auto fresh = root / "encoding" / "fresh.mp4";
  writeSized(fresh, 2 * MiB);
  // 19 + 2 = 21 MiB passes the 20 MiB limit, so the oldest entry goes and 2 MiB remain.
  ASSERT_TRUE(q.enqueueSegment(metaFor(2), fresh));
  EXPECT_THAT(listedSeqs(q), ElementsAre(2));

  // Alone over the limit: dropped by its own trim, yet enqueued.
  const auto huge = root / "encoding" / "huge.mp4";
  writeSized(huge, 21 * MiB);
  EXPECT_TRUE(q.enqueueSegment(metaFor(3), huge));
  EXPECT_THAT(q.listQueueEntries(), IsEmpty());
  EXPECT_FALSE(fs::exists(huge));

  // Other files alone may keep it over: trimming then stops with no entry left.
  writeSized(queueDir / "tmp.dat", 21 * MiB);
  EXPECT_TRUE(q.enqueueSegment(metaFor(4), scratchVideo("small")));
  EXPECT_THAT(q.listQueueEntries(), IsEmpty());
  EXPECT_TRUE(fs::exists(queueDir / "tmp.dat"));
}

TEST_F(ReplayUploadQueueTest, AMoveAcrossFileSystemsCopiesThenRemovesAndARefusedOneLeavesNothing) {
  struct Case {
    const char* name;
    int renameError;  // 0: the real rename
    bool removeSource;
    bool enqueued;
  };
  const std::vector<Case> cases = {
      {"other file system", EXDEV, false, true},
      {"refused", EACCES, false, false},
      {"video gone", 0, true, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(queueDir);
    ReplayUploadQueue::Rename rename;
    if (c.renameError != 0) {
      rename = [err = c.renameError](const fs::path&, const fs::path&) {
        // The code is an errno value, which generic_category represents; another category could
        // keep the queue from recognising EXDEV.
        return std::error_code(err, std::generic_category());
      };
    }
    const auto video = scratchVideo("the video");
    if (c.removeSource) fs::remove(video);
    const auto q = queue(rename);
    EXPECT_EQ(q.enqueueSegment(metaFor(1), video), c.enqueued) << c.name;
    // The source is gone whatever the outcome, even after a refused move, so a caller must not
    // count on the scratch file for a second try.
    EXPECT_FALSE(fs::exists(video)) << c.name;
    const auto entries = q.listQueueEntries();
    if (c.enqueued) {
      ASSERT_EQ(entries.size(), 1U) << c.name;
      EXPECT_EQ(readAll(entries[0].video), "the video") << c.name;
    } else {
      EXPECT_THAT(entries, IsEmpty()) << c.name;
      // The listing alone would miss a leftover file that is no entry; a total of zero bytes shows
      // that no meta or partial video stayed behind.
      EXPECT_EQ(q.totalQueueBytes(), 0U) << c.name << ": no half entry left";
    }
  }
}

}  // namespace
}  // namespace vorlix::native
