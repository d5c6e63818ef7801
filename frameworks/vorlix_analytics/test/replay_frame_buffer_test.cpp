#include <fstream>

#include "frameworks/vorlix_analytics/replay_frame_buffer.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"

namespace vorlix::native::testing {
namespace {

class ReplayFrameBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    meta.sessionId = "S";
    meta.startedAt = "2025-03-01T10:00:00.000Z";
    meta.width = 16;
    meta.height = 16;
  }
  void writeJpeg(const std::string& name, std::uint8_t shade) {
    const auto bytes = ReplayFrameBuffer::encodeJpeg(solidImage(16, 16, shade, shade, shade), 90);
    ASSERT_TRUE(bytes);
    std::filesystem::create_directories(buffer.directory());
    std::ofstream(buffer.directory() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }
  std::vector<std::int64_t> offsets(const ReplayFrameBuffer::Contents& contents) {
    std::vector<std::int64_t> out;
    for (const auto& f : contents.frames) out.push_back(f.offsetMs);
    return out;
  }

  TempFolder folder;
  ReplayFrameBuffer buffer{folder.path() / "segment"};
  ReplaySegmentMeta meta;
};

TEST_F(ReplayFrameBufferTest, ReadsFrameNamesStrictly) {
  struct Case {
    std::string name;
    std::optional<std::int64_t> offset;
  };
  const std::vector<Case> cases{
      {"0.jpg", 0},
      {"1250.jpg", 1250},
      {"+5.jpg", 5},
      {"-20.jpg", -20},
      {"007.jpg", 7},
      {"9223372036854775807.jpg", INT64_MAX},
      {"9223372036854775808.jpg", std::nullopt},
      {"1234567890123456789012345.jpg", std::nullopt},
      {"1000.jpeg", std::nullopt},
      {"1000.JPG", std::nullopt},
      {"abc.jpg", std::nullopt},
      {".jpg", std::nullopt},
      {"+.jpg", std::nullopt},
      {" 5.jpg", std::nullopt},
      {"0x10.jpg", std::nullopt},
      {"1e3.jpg", std::nullopt},
      {"segment.json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplayFrameBuffer::frameOffsetOf(c.name), c.offset) << c.name;
}

TEST_F(ReplayFrameBufferTest, LoadsFramesInNumericOrderWithEndTime) {
  buffer.writeSegmentMeta(meta);
  writeJpeg("1000.jpg", 10);
  writeJpeg("950.jpg", 20);
  writeJpeg("0.jpg", 30);
  writeJpeg("1000.jpeg", 40);
  writeJpeg("abc.jpg", 50);
  writeJpeg("1234567890123456789012345.jpg", 60);
  const auto contents = buffer.loadSegment();
  ASSERT_TRUE(contents);
  EXPECT_EQ(offsets(*contents), (std::vector<std::int64_t>{0, 950, 1000}));
  EXPECT_EQ(contents->meta.endedAt, "2025-03-01T10:00:02.000Z");
  EXPECT_EQ(contents->frames[0].image.width, 16);
}

TEST_F(ReplayFrameBufferTest, RunsOfIdenticalFramesKeepTheirEnds) {
  struct Case {
    std::string label;
    std::vector<std::pair<std::string, std::uint8_t>> files;
    std::vector<std::int64_t> frames;
    std::string endedAt;
  };
  const std::vector<Case> cases{
      {"three identical", {{"0.jpg", 9}, {"1000.jpg", 9}, {"2000.jpg", 9}}, {0, 2000}, "2025-03-01T10:00:03.000Z"},
      {"two identical, second last", {{"0.jpg", 9}, {"1000.jpg", 9}}, {0, 1000}, "2025-03-01T10:00:02.000Z"},
      {"a run in the middle", {{"0.jpg", 9}, {"1000.jpg", 9}, {"2000.jpg", 80}}, {0, 2000}, "2025-03-01T10:00:03.000Z"},
      {"all different", {{"0.jpg", 9}, {"500.jpg", 80}, {"1500.jpg", 9}}, {0, 500, 1500},
       "2025-03-01T10:00:02.500Z"},
  };
  for (const auto& c : cases) {
    buffer.clearSegment();
    buffer.writeSegmentMeta(meta);
    for (const auto& [name, shade] : c.files) writeJpeg(name, shade);
    const auto contents = buffer.loadSegment();
    ASSERT_TRUE(contents) << c.label;
    EXPECT_EQ(offsets(*contents), c.frames) << c.label;
    EXPECT_EQ(contents->meta.endedAt, c.endedAt) << c.label;
  }
}

TEST_F(ReplayFrameBufferTest, UnusableSegmentsLoadAsNothing) {
  struct Case {
    std::string label;
    std::function<void()> setup;
  };
  const std::vector<Case> cases{
      {"no frame", [&] { buffer.writeSegmentMeta(meta); }},
      {"only undecodable frames",
       [&] {
         buffer.writeSegmentMeta(meta);
         std::ofstream(buffer.directory() / "0.jpg") << "not a jpeg";
       }},
      {"no meta", [&] { writeJpeg("0.jpg", 1); }},
      {"unparseable start",
       [&] {
         auto bad = meta;
         bad.startedAt = "yesterday";
         buffer.writeSegmentMeta(bad);
         writeJpeg("0.jpg", 1);
       }},
      {"no folder", [] {}},
  };
  for (const auto& c : cases) {
    buffer.clearSegment();
    c.setup();
    EXPECT_FALSE(buffer.loadSegment()) << c.label;
  }
}

TEST_F(ReplayFrameBufferTest, WritesFramesAndMetaThatLoadBack) {
  auto image = solidImage(32, 16, 200, 100, 50);
  buffer.writeFrameImage(image, 1250);
  meta.screens = {{10, "Home"}};
  buffer.writeSegmentMeta(meta);
  EXPECT_TRUE(std::filesystem::exists(buffer.directory() / "1250.jpg"));
  const auto contents = buffer.loadSegment();
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->meta.screens, meta.screens);
  const auto& frame = contents->frames.at(0).image;
  ASSERT_EQ(frame.width, 32);
  // JPEG at quality 90 keeps a flat colour within a few levels.
  EXPECT_NEAR(frame.bgrx[0], 200, 4);
  EXPECT_NEAR(frame.bgrx[1], 100, 4);
  EXPECT_NEAR(frame.bgrx[2], 50, 4);

  buffer.writeFrameImage(ios::CGImage{4, 4, {}}, 0);  // no image: nothing written
  EXPECT_FALSE(std::filesystem::exists(buffer.directory() / "0.jpg"));
  buffer.clearSegment();
  EXPECT_FALSE(std::filesystem::exists(buffer.directory()));
}

}  // namespace
}  // namespace vorlix::native::testing
