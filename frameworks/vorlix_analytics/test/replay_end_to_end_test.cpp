#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/replay_upload_thread.hpp"
#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/test/replay_video_decoding.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "platform/uikit/testing/rasterizer_fonts_release.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_text_field.hpp"

namespace vorlix::native::testing {
namespace {

[[maybe_unused]] const bool fontsReleased = ios::testing::releaseRasterizerFontsAfterTests();

// The real upload thread, keeping each enqueue's future so that the test can
// wait for the upload instead of sleeping.
class AwaitedUploader final : public ReplayUploading {
 public:
  explicit AwaitedUploader(Settings settings) : _thread(std::move(settings)) {}
  std::future<void> enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL) override {
    std::lock_guard lock(_mutex);  // called on io
    _enqueued.push_back(_thread.enqueue(std::move(meta), std::move(videoURL)).share());
    return {};
  }
  std::future<void> flush(bool resetBackoff) override { return _thread.flush(resetBackoff); }
  std::future<void> purgeQueue() override { return _thread.purgeQueue(); }
  void waitForEnqueued() {
    std::lock_guard lock(_mutex);
    for (auto& f : _enqueued) f.wait();
  }

 private:
  ReplayUploadThread _thread;
  std::mutex _mutex;
  std::vector<std::shared_future<void>> _enqueued;
};

// Largest difference of any component from the region's first pixel.
int spread(const ios::CGImage& image, int x0, int y0, int x1, int y1) {
  const auto at = [&](int x, int y, int c) { return int(image.bgrx[(std::size_t(y) * image.width + x) * 4 + c]); };
  int most = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(at(x, y, c) - at(x0, y0, c)));
    }
  }
  return most;
}

class ReplayEndToEndTest : public ReplayFixture {
 protected:
  void SetUp() override {
    ReplayFixture::SetUp();
    receiver.script(SdkMultipartClient::kAuthPath, {{200, R"({"token":"t1"})"}});
    auto& env = ReplayEnvironment::shared();
    env.capturing = std::make_shared<ReplayWindowCapturing>();
    env.finalizeSegment = nullptr;
    env.makeUploader = [this](ReplayUploading::Settings settings) {
      settings.backendUrl = receiver.baseUrl();
      realUploader = std::make_shared<AwaitedUploader>(std::move(settings));
      return realUploader;
    };
  }

  platform::testing::LocalHttpReceiver receiver;
  std::shared_ptr<AwaitedUploader> realUploader;
};

TEST_F(ReplayEndToEndTest, UploadedVideoHidesTheTextFieldsText) {
  window->setBackgroundColor(ios::UIColor{1, 1, 1, 1});
  auto field = std::make_shared<ios::UITextField>(ios::CGRect::make(20, 100, 350, 60));
  field->text = "WWWWWWWWWW";
  field->fontSize = 40;
  window->addSubview(field);
  // The same text, unmasked on purpose: proves the check below sees text.
  auto label = std::make_shared<ios::UILabel>(ios::CGRect::make(20, 400, 350, 60));
  label->text = field->text;
  label->fontSize = 40;
  ReplayMasker::setReplayMaskFlag(*label, VorlixMaskFlag::unmask);
  window->addSubview(label);

  auto recorder = startRecorder();
  for (int i = 0; i < 12; ++i) {
    advance(250ms);
    io->drain();
  }
  ASSERT_TRUE(recorder->segment());
  recorder->deactivateRecorder();
  io->drain();
  loop.runUntilIdle();
  ASSERT_TRUE(realUploader);
  realUploader->waitForEnqueued();

  const auto requests = receiver.requestsTo("/api/sdk/v1/replays/segments");
  ASSERT_EQ(requests.size(), 1u);
  const auto video = std::find_if(requests[0].parts.begin(), requests[0].parts.end(),
                                  [](const auto& part) { return part.name == "segment"; });
  ASSERT_NE(video, requests[0].parts.end());
  EXPECT_EQ(video->contentType, "video/mp4");
  const auto path = folder.path() / "received.mp4";
  std::ofstream(path, std::ios::binary) << video->bytes;
  const auto decoded = decode(path);
  ASSERT_FALSE(decoded.pictures.empty());
  const auto& picture = decoded.pictures.front().image;
  ASSERT_EQ(std::pair(picture.width, picture.height), std::pair(780, 1688));
  // Inside the field's cover (2x, away from its rounded edges): flat.
  EXPECT_LE(spread(picture, 80, 220, 700, 300), 12);
  EXPECT_GT(spread(picture, 80, 820, 700, 900), 100);
}

}  // namespace
}  // namespace vorlix::native::testing
