/*
 * Checks how a podcast row is read from JSON, together with the small lookups around it: status
 * codes, track keys, storage paths and playback speeds. Reading forgives odd numbers, unknown fail
 * codes and bad dates, but a wrong JSON type in a text field still throws, and the first test pins
 * both sides of that line.
 */
#include "app/lib/domains/shared/models/podcast.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"

namespace quorvel {
namespace {

TEST(Podcast, ReadsItsRowLeniently) {
  // The id comes as text and the sheet id as a fraction: "12" reads as 12, and 7.9 is cut to 7,
  // not rounded to 8.
  auto podcast = Podcast::fromJson(Json::parse(
      R"({"id": "12", "sheet_id": 7.9, "creation_status": 3, "audio_path": "p/a.mp3", "duration_seconds": 61,
          "fail_code": "lack-data", "created_at": "2025-01-06T10:00:00Z"})"));
  EXPECT_EQ(podcast.id, 12);
  EXPECT_EQ(podcast.sheetId, 7);
  EXPECT_EQ(podcast.creationStatus, CreationStatus::done);
  EXPECT_EQ(podcast.audioPath, "p/a.mp3");
  EXPECT_EQ(podcast.durationSeconds, 61);
  EXPECT_EQ(podcast.failCode, PodcastFailCode::lackData);
  EXPECT_TRUE(podcast.createdAt);

  // Unreadable or missing values fall back instead of failing: id "x" gives 0, an absent status
  // gives notStarted.
  auto sparse = Podcast::fromJson(Json::parse(R"({"id": "x", "fail_code": "other", "created_at": "nope"})"));
  EXPECT_EQ(sparse.id, 0);
  EXPECT_EQ(sparse.creationStatus, CreationStatus::notStarted);
  EXPECT_FALSE(sparse.failCode);
  EXPECT_FALSE(sparse.createdAt);

  EXPECT_THROW(Podcast::fromJson(Json::parse(R"({"audio_path": 3})")), JsonReadError);
  EXPECT_THROW(Podcast::fromJson(Json::parse(R"({"fail_code": true})")), JsonReadError);
}

TEST(Podcast, StatusCodesTrackKeysAndSpeeds) {
  EXPECT_EQ(creationStatusFromInt(0), CreationStatus::failed);
  EXPECT_EQ(creationStatusFromInt(2), CreationStatus::inProgress);
  // Codes outside 0 to 3 and an absent code all end up as notStarted.
  for (auto other : {std::optional<std::int64_t>(4), std::optional<std::int64_t>(-1), std::optional<std::int64_t>()}) {
    EXPECT_EQ(creationStatusFromInt(other), CreationStatus::notStarted);
  }
  EXPECT_EQ(trackKey(PodcastOrigin::voiceRecording, 7), "7:voiceRecording");
  EXPECT_EQ(trackKey(PodcastOrigin::generated, 12), "12:generated");
  // Both origins of one sheet share a path, so only the track key tells them apart.
  EXPECT_EQ(storagePathFor(PodcastOrigin::generated, 7), "sheets/7/audio.mp3");
  EXPECT_EQ(storagePathFor(PodcastOrigin::voiceRecording, 7), "sheets/7/audio.mp3");
  // The speeds form a cycle: the fastest wraps round to the slowest.
  EXPECT_EQ(next(PlayerSpeed::veryFast), PlayerSpeed::slow);
  EXPECT_EQ(rate(next(PlayerSpeed::normal)), 1.5);

  Podcast done{.id = 3, .sheetId = 7, .creationStatus = CreationStatus::done, .audioPath = "a.mp3"};
  // Going back to in progress keeps the audio path already stored.
  EXPECT_EQ(done.inProgress().audioPath, "a.mp3");
  EXPECT_EQ(Podcast::pending(7).creationStatus, CreationStatus::inProgress);
}

}  // namespace
}  // namespace quorvel
