/*
 * Checks how a replay segment is kept on disk and read back, and when a frame's JPEG may be
 * reused. The buffer tests write a folder of numbered JPEG files and a meta file, then examine
 * which frames loadSegment returns and what end time it derives. The writer tests build on the
 * same fixture and count renders, since a reused frame differs from a composed one only in the
 * work done.
 */
#include <fstream>
#include <functional>
#include <iterator>

#include "frameworks/vorlix_analytics/replay_frame_buffer.hpp"
#include "frameworks/vorlix_analytics/replay_frame_writer.hpp"
#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"

namespace vorlix::native::testing {
namespace {

class ReplayFrameBufferTest : public ::testing::Test {
 protected:
  // A fixed start time makes the end times derived from it exact strings that the tests can
  // compare.
  void SetUp() override {
    meta.sessionId = "S";
    meta.startedAt = "2025-03-01T10:00:00.000Z";
    meta.width = 16;
    meta.height = 16;
  }
  // Writes a flat grey picture under any name, bypassing the buffer's own writer so that bad names
  // and chosen duplicates can be placed in the folder. Equal shades give equal files.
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
  // Declared after folder, whose path its initializer uses. The segment subfolder is not created
  // here, which the "no folder" case relies on.
  ReplayFrameBuffer buffer{folder.path() / "segment"};
  ReplaySegmentMeta meta;
};

// The name must be a whole decimal integer, with an optional sign, followed by exactly ".jpg" in
// lower case. Leading zeros are accepted, so "007.jpg" is 7. The largest 64-bit value passes and
// one more gives none instead of wrapping; spaces, hex and exponents are refused.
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

// Order is by number and not by text, where "1000" would come before "950". Files with unusable
// names are skipped without spoiling the segment.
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
  // The end is one second after the last frame: 1000 ms plus 1000 ms past the start.
  EXPECT_EQ(contents->meta.endedAt, "2025-03-01T10:00:02.000Z");
  EXPECT_EQ(contents->frames[0].image.width, 16);
}

// A frame equal to the one before it is dropped unless it is the segment's last, which is kept so
// the end time stays right. Shades 9, 9, 9 at 0, 1000 and 2000 therefore load as 0 and 2000. Only
// neighbours are compared: 9, 80, 9 keeps all three.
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
    // Clears the previous case's frames, which would otherwise mix with the new ones in the same
    // folder.
    buffer.clearSegment();
    buffer.writeSegmentMeta(meta);
    for (const auto& [name, shade] : c.files) writeJpeg(name, shade);
    const auto contents = buffer.loadSegment();
    ASSERT_TRUE(contents) << c.label;
    EXPECT_EQ(offsets(*contents), c.frames) << c.label;
    EXPECT_EQ(contents->meta.endedAt, c.endedAt) << c.label;
  }
}

// Loading needs a folder, a readable meta with a parseable start time and at least one decodable
// frame. Lacking any of these yields none and not a partial result.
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
         // Changes a copy, as the fixture's meta is used again by other setups.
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

// The three colour arguments land in bytes 0, 1 and 2 of each pixel, so distinct values would
// reveal swapped channels. The width differs from the height for the same reason.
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

// A still screen: frames whose composition inputs equal the previous frame's
// get its JPEG bytes again without composing; any difference composes anew.
class ReplayFrameWriterTest : public ReplayFrameBufferTest {
 protected:
  // Builds a new image object on each call, so two results are equal in content but share no
  // pointer. Reuse can then only come from comparing values. The cover spans 2 to 10 on both axes,
  // leaving part of the image bare.
  static ReplayCapture::RenderInputs inputs() {
    auto image = std::make_shared<const ios::CGImage>(solidImage(16, 16, 200, 120, 40));
    return {{{image, ios::CGRect::make(0, 0, 16, 16), {ios::CGRect::make(2, 2, 8, 8)}}}, 16, 16, 1};
  }
  // Wraps inputs as a frame whose render callback counts its calls. The callback and the frame's
  // inputs field share one object, so what the writer compares is exactly what would be composed.
  ReplayCapture::Frame frame(ReplayCapture::RenderInputs in) {
    auto shared = std::make_shared<const ReplayCapture::RenderInputs>(std::move(in));
    return {shared->width, shared->height,
            [this, shared] {
              ++renders;
              return ReplayWindowCapturing::renderLayers(shared->layers, shared->width, shared->height, shared->scale);
            },
            shared};
  }
  // A missing file reads as an empty vector, so comparing with known JPEG bytes also proves that
  // the file was written.
  std::vector<std::uint8_t> bytesAt(std::int64_t offset) {
    std::ifstream in(buffer.directory() / (std::to_string(offset) + ".jpg"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  ReplayFrameWriter writer{buffer};
  int renders = 0;
};

// The second frame must skip render and still produce a file. Its bytes are compared with a JPEG
// composed separately here, not merely with the first file, so two equally wrong files would fail.
TEST_F(ReplayFrameWriterTest, EqualInputsReuseTheJpegComposingWouldMake) {
  writer.writeFrame(frame(inputs()), 0);
  writer.writeFrame(frame(inputs()), 1000);  // equal, not the same objects
  EXPECT_EQ(renders, 1);
  const auto composed = ReplayWindowCapturing::renderLayers(inputs().layers, 16, 16, 1);
  ASSERT_TRUE(composed);
  const auto expected = ReplayFrameBuffer::encodeJpeg(*composed, ReplayFrameBuffer::kJpegQuality);
  ASSERT_TRUE(expected);
  EXPECT_EQ(bytesAt(0), *expected);
  EXPECT_EQ(bytesAt(1000), *expected);

  // The loaded segment drops the repeat as it drops any identical file.
  writer.writeFrame(frame(inputs()), 2000);
  buffer.writeSegmentMeta(meta);
  const auto contents = buffer.loadSegment();
  ASSERT_TRUE(contents);
  // Three identical files at 0, 1000 and 2000: the middle one is dropped and the last is kept as
  // the segment's end.
  EXPECT_EQ(offsets(*contents), (std::vector<std::int64_t>{0, 2000}));
  EXPECT_TRUE(contents->frames[1].image.bgrx == contents->frames[0].image.bgrx);  // the closing repeat
}

// Each case alters one part of the inputs, and each must cause a second render. A part left out of
// the comparison would bring back an outdated picture, or one with an outdated cover.
TEST_F(ReplayFrameWriterTest, AnyDifferenceComposesAgain) {
  struct Case {
    std::string label;
    std::function<void(ReplayCapture::RenderInputs&)> change;
  };
  const std::vector<Case> cases{
      {"one pixel", [](auto& in) {
         auto image = *in.layers[0].image;
         // Byte 68 is the first component of pixel 17, at column 1 of row 1 in a 16-pixel-wide
         // image and so outside the cover. Flipping its lowest bit is the smallest possible
         // change.
         image.bgrx[4 * 17] ^= 1;
         in.layers[0].image = std::make_shared<const ios::CGImage>(std::move(image));
       }},
      {"a layer's place", [](auto& in) { in.layers[0].rect = ios::CGRect::make(1, 0, 16, 16); }},
      {"a cover", [](auto& in) { in.layers[0].masks[0] = ios::CGRect::make(2, 2, 8, 9); }},
      {"no cover", [](auto& in) { in.layers[0].masks.clear(); }},
      {"another layer", [](auto& in) { in.layers.push_back(in.layers[0]); }},
      {"the scale", [](auto& in) { in.scale = 2; }},
  };
  for (const auto& c : cases) {
    // The writer still remembers the previous case's changed inputs, so the plain frame composes
    // anew and the expected count is two for every case.
    renders = 0;
    writer.writeFrame(frame(inputs()), 0);
    auto changed = inputs();
    c.change(changed);
    writer.writeFrame(frame(changed), 1000);
    EXPECT_EQ(renders, 2) << c.label;
  }
}

// The render count is cumulative: 1 for the first frame, 2 after forget, 3 for the failing render,
// 4 for the frame after it, then 5 and 6 for the two without inputs.
TEST_F(ReplayFrameWriterTest, NothingIsReusedAfterForgettingFailingOrWithoutInputs) {
  writer.writeFrame(frame(inputs()), 0);
  writer.forget();  // as a purge or a deactivation does
  writer.writeFrame(frame(inputs()), 1000);
  EXPECT_EQ(renders, 2);

  // A render that gives nothing writes nothing, and the next frame composes
  // even with the inputs of the frame before the failure.
  auto moved = inputs();
  // The layer is moved so that the inputs differ from the last frame's; with equal ones the writer
  // would reuse the JPEG and never reach the failing render.
  moved.layers[0].rect = ios::CGRect::make(0, 1, 16, 16);
  auto failing = frame(moved);
  failing.render = [this] {
    ++renders;
    return std::optional<ios::CGImage>();
  };
  writer.writeFrame(failing, 2000);
  EXPECT_FALSE(std::filesystem::exists(buffer.directory() / "2000.jpg"));
  // These inputs equal those at 1000, the last frame written. Composing again shows that the
  // failure cleared what was remembered.
  writer.writeFrame(frame(inputs()), 3000);
  EXPECT_EQ(renders, 4);

  // Frames without known inputs (a bridged runtime's) always compose.
  auto bridged = frame(inputs());
  // Null inputs leave nothing to compare, so even the very same frame written twice is rendered
  // twice. The bytes still match because the pixels do.
  bridged.inputs = nullptr;
  writer.writeFrame(bridged, 4000);
  writer.writeFrame(bridged, 5000);
  EXPECT_EQ(renders, 6);
  EXPECT_EQ(bytesAt(4000), bytesAt(5000));
}

}  // namespace
}  // namespace vorlix::native::testing
