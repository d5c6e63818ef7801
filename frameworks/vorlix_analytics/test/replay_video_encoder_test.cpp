/*
 * Encodes small synthetic pictures into video files in a temporary folder and decodes them again,
 * to check timing, key frames, colours, repeats and the kinds of failure. The static
 * encodeSegmentVideo writes a single file, while a Session encodes one segment after another and
 * must still give files that decode on their own. Colours are compared with a tolerance, because
 * the pixels pass through a lossy codec; times and picture counts must match exactly.
 */
#include "frameworks/vorlix_analytics/replay_video_encoder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/test/replay_video_decoding.hpp"


namespace vorlix::native {
namespace {

namespace fs = std::filesystem;

// In red, green, blue order.
ios::CGImage solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // solidImage takes blue first, so the channels are swapped here and the tests can read as red,
  // green, blue.
  return testing::solidImage(width, height, b, g, r);
}

using testing::decode;
using testing::Decoded;

class ReplayVideoEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "replay_encoder_XXXXXX").string();
    _folder = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(_folder); }
  fs::path file(const std::string& name) const { return _folder / name; }

 private:
  fs::path _folder;
};

TEST_F(ReplayVideoEncoderTest, FramesKeepTheirOffsetsAndTheLastOneLastsASecond) {
  struct Case {
    std::vector<std::int64_t> offsets;
    std::int64_t endMs;
  };
  std::vector<std::int64_t> everyNineHundred;
  for (std::int64_t t = 0; t <= 8100; t += 900) everyNineHundred.push_back(t);
  // The end is the last offset plus 1000 ms: 8100 gives 9100 and 4000 gives 5000. A first offset
  // of 250 has to stay 250 and not be moved to 0.
  for (const auto& c : {Case{{0}, 1000}, Case{everyNineHundred, 9100}, Case{{250, 300, 4000}, 5000}}) {
    std::vector<ReplayVideoEncoder::Frame> frames;
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      // A different picture each time, so none is dropped as a repeat.
      const auto shade = static_cast<std::uint8_t>(20 * i);
      frames.push_back({c.offsets[i], solid(64, 48, shade, 255 - shade, 90)});
    }
    const auto url = file("segment.mp4");
    // Each case writes to the same path, so it also replaces the file of the case before.
    ASSERT_TRUE(ReplayVideoEncoder::encodeSegmentVideo(frames, 64, 48, url));
    const auto video = decode(url);
    std::vector<std::int64_t> times;
    for (const auto& picture : video.pictures) times.push_back(picture.ptsMs);
    EXPECT_EQ(times, c.offsets);
    EXPECT_EQ(video.endMs, c.endMs);
  }
}

TEST_F(ReplayVideoEncoderTest, HighProfileWithoutBFramesAndKeyFramesAtMostTenApart) {
  std::vector<ReplayVideoEncoder::Frame> frames;
  for (int i = 0; i < 25; ++i) {
    auto image = solid(128, 96, 200, 200, 200);
    // A small moving block: frames differ a little, as screens do.
    for (int y = 40; y < 56; ++y) {
      for (int x = i * 4; x < i * 4 + 16 && x < 128; ++x) {
        // Byte 0 of a pixel is blue, so clearing it turns the light grey yellow. The block moves 4
        // pixels a frame and in the last one covers columns 96 to 111.
        image.bgrx[(static_cast<std::size_t>(y) * 128 + x) * 4] = 0;
      }
    }
    frames.push_back({i * 1000, std::move(image)});
  }
  const auto url = file("long.mp4");
  ASSERT_TRUE(ReplayVideoEncoder::encodeSegmentVideo(frames, 128, 96, url));
  const auto video = decode(url);
  EXPECT_EQ(video.profile, FF_PROFILE_H264_HIGH);
  EXPECT_EQ(video.videoDelay, 0);
  // With a time base of exactly 1/1000, millisecond offsets are stored without rounding.
  EXPECT_EQ(av_cmp_q(video.timeBase, AVRational{1, 1000}), 0) << "millisecond presentation times";
  ASSERT_EQ(video.pictures.size(), 25U);
  int sinceKey = 0;
  for (const auto& picture : video.pictures) {
    EXPECT_NE(picture.type, AV_PICTURE_TYPE_B);
    // A key frame sets the count to 0, so with an interval of n at most n - 1 other frames may
    // follow before the next key frame. A first picture that is no key frame would count as 1,
    // which is why it is checked separately below.
    sinceKey = picture.key ? 0 : sinceKey + 1;
    EXPECT_LT(sinceKey, ReplayVideoEncoder::kMaxKeyFrameInterval);
  }
  EXPECT_TRUE(video.pictures.front().key);
}

TEST_F(ReplayVideoEncoderTest, ColoursSurviveAndAnotherSizeIsScaledToFill) {
  struct Case {
    int imageWidth, imageHeight;
  };
  // The same size, exactly double, and a tall image with other proportions; the video has to come
  // out as 100x60 each time.
  for (const auto& c : {Case{100, 60}, Case{200, 120}, Case{37, 91}}) {
    const auto url = file("scaled.mp4");
    ASSERT_TRUE(ReplayVideoEncoder::encodeSegmentVideo({{0, solid(c.imageWidth, c.imageHeight, 230, 20, 20)}}, 100,
                                                       60, url));
    const auto video = decode(url);
    EXPECT_EQ(video.width, 100);
    EXPECT_EQ(video.height, 60);
    ASSERT_EQ(video.pictures.size(), 1U);
    const auto& p = video.pictures.front();
    // A margin of 16 levels covers the conversion to the codec's colour format and the loss in
    // compression.
    EXPECT_NEAR(p.r, 230, 16) << c.imageWidth;
    EXPECT_NEAR(p.g, 20, 16);
    EXPECT_NEAR(p.b, 20, 16);
  }
}

TEST_F(ReplayVideoEncoderTest, RepeatedFramesKeepTheirPicture) {
  // A still screen's closing frame repeats the one before; a change follows a repeat.
  const ios::CGImage red = solid(64, 48, 230, 20, 20);
  const ios::CGImage blue = solid(64, 48, 20, 20, 230);
  // The order covers a repeat, a change right after a repeat, and a return to a picture shown
  // earlier.
  const std::vector<ReplayVideoEncoder::Frame> frames{{0, red}, {1000, red}, {2000, blue}, {3000, blue}, {4000, red}};
  const auto url = file("repeats.mp4");
  ASSERT_TRUE(ReplayVideoEncoder::encodeSegmentVideo(frames, 64, 48, url));
  const auto video = decode(url);
  // A repeated frame must still give a picture of its own; merging it with the one before would
  // make the count too small.
  ASSERT_EQ(video.pictures.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The expected colour comes from the source pixels, not the index, so the list above can
    // change without touching this loop.
    const bool isRed = frames[i].image.bgrx == red.bgrx;
    EXPECT_NEAR(video.pictures[i].r, isRed ? 230 : 20, 16) << i;
    EXPECT_NEAR(video.pictures[i].b, isRed ? 20 : 230, 16) << i;
  }
}

TEST_F(ReplayVideoEncoderTest, ASessionsSegmentsEachDecodeAloneFromTheirStart) {
  // One encoder for segment after segment: each file starts with a key frame at
  // 0 and shows its own pictures; another size, or a failed segment, starts
  // a fresh encoder.
  struct Segment {
    int width, height;
    std::vector<std::int64_t> offsets;
    std::uint8_t red;
    bool valid = true;
  };
  // The third segment fails on purpose, and the fourth has the same size as the ones before it, so
  // the session has to recover from the failure. The fifth changes the size and the last one
  // changes it back.
  const std::vector<Segment> segments{
      {64, 48, {0, 1000, 2000}, 230},
      {64, 48, {500, 1500}, 20},  // a segment opened after its first tick
      {64, 48, {0, 1000}, 120, false},
      {64, 48, {0, 900, 1800}, 200},
      {32, 32, {0, 1000}, 60},
      {64, 48, {0}, 230},
  };
  ReplayVideoEncoder::Session session;
  for (std::size_t n = 0; n < segments.size(); ++n) {
    const auto& segment = segments[n];
    std::vector<ReplayVideoEncoder::Frame> frames;
    for (const auto offset : segment.offsets) frames.push_back({offset, solid(segment.width, segment.height, segment.red, 90, 90)});
    // The image claims a size but holds no pixels. Only the last frame is spoiled, so the failure
    // comes after the session has been given a good frame.
    if (!segment.valid) frames.back().image = ios::CGImage{segment.width, segment.height, {}};
    const auto url = file("segment" + std::to_string(n) + ".mp4");
    const auto result = session.encodeSegmentVideo(frames, segment.width, segment.height, url);
    if (!segment.valid) {
      ASSERT_FALSE(result) << n;
      EXPECT_EQ(result.error().kind, ReplayVideoEncoder::Failure::Kind::failed);
      // A failed segment has no video worth decoding; the loop goes on with the same session to
      // show that it stays usable.
      continue;
    }
    ASSERT_TRUE(result) << n;
    // Each file gets a new decoder, so a segment that leaned on pictures from an earlier one would
    // not decode properly.
    const auto video = decode(url);
    EXPECT_EQ(video.width, segment.width) << n;
    std::vector<std::int64_t> times;
    for (const auto& picture : video.pictures) {
      times.push_back(picture.ptsMs);
      EXPECT_NEAR(picture.r, segment.red, 16) << n;
    }
    EXPECT_EQ(times, segment.offsets) << n;
    // The closing second is counted from each segment's own last frame: offsets 500 and 1500 end
    // at 2500.
    EXPECT_EQ(video.endMs, segment.offsets.back() + 1000) << n;
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(video.pictures.empty());
    EXPECT_TRUE(video.pictures.front().key) << n;
  }
}

TEST_F(ReplayVideoEncoderTest, AnEarlierFileIsReplaced) {
  const auto url = file("segment.mp4");
  // Far longer than one small picture needs: if the old file were overwritten in place and not
  // cut, its size would stay at 100,000 or more.
  std::ofstream(url) << std::string(100'000, 'x');
  ASSERT_TRUE(ReplayVideoEncoder::encodeSegmentVideo({{0, solid(32, 32, 0, 0, 255)}}, 32, 32, url));
  EXPECT_LT(fs::file_size(url), 100'000U);
  EXPECT_EQ(decode(url).pictures.size(), 1U);
}

TEST_F(ReplayVideoEncoderTest, FailuresSayWhetherTheWriterOrTheSegmentFailed) {
  using Kind = ReplayVideoEncoder::Failure::Kind;
  const auto existing = file("kept.mp4");
  std::ofstream(existing) << "earlier";
  // An empty frame list is refused before the output is opened, so the earlier file survives,
  // unlike in the test above.
  const auto none = ReplayVideoEncoder::encodeSegmentVideo({}, 32, 32, existing);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), ReplayVideoEncoder::Failure::failed("no frame"));
  EXPECT_TRUE(fs::exists(existing)) << "nothing is touched without frames";

  // The encoder does not create the missing folder, so the output cannot be opened. That is
  // reported as `unavailable`, while a bad segment is reported as `failed`.
  const auto unwritable = ReplayVideoEncoder::encodeSegmentVideo({{0, solid(32, 32, 1, 2, 3)}}, 32, 32,
                                                                 file("missing-folder") / "segment.mp4");
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().kind, Kind::unavailable);
  EXPECT_FALSE(unwritable.error().message.empty());

  // Past the header, a broken frame costs this segment only.
  const auto broken = ReplayVideoEncoder::encodeSegmentVideo(
      {{0, solid(32, 32, 1, 2, 3)}, {500, ios::CGImage{32, 32, {}}}}, 32, 32, file("broken.mp4"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, Kind::failed);
}

}  // namespace
}  // namespace vorlix::native
