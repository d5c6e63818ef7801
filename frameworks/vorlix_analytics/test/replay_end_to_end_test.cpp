/*
 * Records a window with the real capturing and upload thread, receives the upload on a local HTTP
 * server and decodes the video to inspect its pixels. The masked text field must come out flat,
 * while the same text in an unmasked label must stay visible. SetUp replaces parts of the shared
 * ReplayEnvironment after the base fixture has filled it, so this order matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/replay_upload_thread.hpp"
#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"
#include "frameworks/vorlix_analytics/test/replay_end_to_end_support.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/test/replay_video_decoding.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "platform/uikit/testing/rasterizer_fonts_release.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_text_field.hpp"

namespace vorlix::native::testing {
namespace {

// Initialized before the tests run and needed only for the call's effect, hence the unused marker.
[[maybe_unused]] const bool fontsReleased = ios::testing::releaseRasterizerFontsAfterTests();

class ReplayEndToEndTest : public ReplayFixture {
 protected:
  void SetUp() override {
    ReplayFixture::SetUp();
    // Scripts the answer for the auth path, so a session renewal yields the token "t1".
    receiver.script(SdkMultipartClient::kAuthPath, {{200, R"({"token":"t1"})"}});
    auto& env = ReplayEnvironment::shared();
    env.capturing = std::make_shared<ReplayWindowCapturing>();
    env.finalizeSegment = nullptr;
    // Called when an uploader is needed: it redirects the backend address to the local receiver
    // and keeps the uploader so that the test can wait on it.
    env.makeUploader = [this](ReplayUploading::Settings settings) {
      settings.backendUrl = receiver.baseUrl();
      realUploader = std::make_shared<AwaitedUploadThread>(std::move(settings));
      return realUploader;
    };
  }

  platform::testing::LocalHttpReceiver receiver;
  std::shared_ptr<AwaitedUploadThread> realUploader;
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
  // Twelve steps of 250 ms give three seconds of recording. Draining io at each step writes the
  // frames as they come.
  for (int i = 0; i < 12; ++i) {
    advance(250ms);
    io->drain();
  }
  ASSERT_TRUE(recorder->segment());
  // The order matters: deactivation closes the segment, draining io lets it be enqueued, and only
  // then does waitForEnqueued have an upload to wait for.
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
  // The pixel regions below rely on this size: at scale 2 it is a window of 390 by 844 points.
  ASSERT_EQ(std::pair(picture.width, picture.height), std::pair(780, 1688));
  // Inside the field's cover (2x, away from its rounded edges): flat.
  EXPECT_LE(colourSpread(picture, 80, 220, 700, 300), 12);
  // The same region 600 pixels lower, over the label, which starts at 400 points instead of 100.
  // Without this check, a blank video would pass.
  EXPECT_GT(colourSpread(picture, 80, 820, 700, 900), 100);
}

}  // namespace
}  // namespace vorlix::native::testing
