// Session replay of a toolkit app as the host runs it: the app's mask reporter
// and the host's analytics end over a channel bridge, the scene the host keeps
// in step with the app, the recorder on the test's clock with a manual io
// queue, and the real encoder and uploader sending to a local receiver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frameworks/vorlix_analytics/manual_serial_queue.hpp"
#include "frameworks/vorlix_analytics/replay_recorder.hpp"
#include "frameworks/vorlix_analytics/replay_window_capturing.hpp"
#include "frameworks/vorlix_analytics/sdk_multipart_client.hpp"
#include "frameworks/vorlix_analytics/test/replay_end_to_end_support.hpp"
#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/test/replay_video_decoding.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics_internals.hpp"
#include "packages/vorlix_analytics/src/replay_reporter.hpp"
#include "packages/vorlix_analytics/vorlix_analytics_method_channel.hpp"
#include "platform/host/vorlix_analytics_host.hpp"
#include "platform/host/window_scene_host.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/text/testing/fontconfig_release.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/widgets.hpp"

namespace vorlix::native::replay_host_end_to_end_test {

using namespace std::chrono_literals;

// Set by a namespace-scope initialiser, so the call is made once for the whole program rather than
// per test. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool fontconfigReleased = tk::testing::releaseFontconfigAfterTests();

// Typed into the field and also drawn as plain text, so the covered and the uncovered sample
// differ only in the widget that shows them.
constexpr const char* kSecret = "WWWWWWWWWW";

class ReplayHostEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetReplayProcessState();
    // Text left unmasked by the rules: only the field's own cover hides it.
    core->replay.config = VorlixReplayConfig{.sampleRate = 1, .maskAllText = false, .maskAllImages = false};
    VorlixCore::install(core);
    receiver.script(SdkMultipartClient::kAuthPath, {{200, R"({"token":"t1"})"}});
    auto& env = ReplayEnvironment::shared();
    // A full copy of the shared environment, taken before the hooks below are set. They capture
    // this fixture, so TearDown has to put the copy back before the fixture goes away.
    saved = env;
    env.cachesDirectory = folder / "Library" / "Caches";
    env.applicationSupportDirectory = folder / "Library" / "Application Support";
    // Work the recorder posts to this queue runs only when the test drains it, which fixes the
    // point at which files are written and videos encoded.
    env.makeQueue = [this] { return io; };
    env.capturing = std::make_shared<ReplayWindowCapturing>();
    env.finalizeSegment = nullptr;
    env.encodeVideo = ReplayVideoEncoder::encodeSegmentVideo;
    // The recorder's settings are kept except for the address, which now points at the local
    // receiver. The uploader is also kept in a member so the test can wait for its thread.
    env.makeUploader = [this](ReplayUploading::Settings settings) {
      settings.backendUrl = receiver.baseUrl();
      uploads = std::make_shared<testing::AwaitedUploadThread>(std::move(settings));
      return uploads;
    };
    const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
    // A fatal failure here ends SetUp with the scene and the host end still null. TearDown runs
    // all the same, and its reset calls accept null.
    ASSERT_NE(manifest, nullptr) << "QUORVEL_FONT_MANIFEST is set by CTest";
    fonts = tk::FontCollection::fromManifest(manifest);
    // Set before a widget is pumped, so the text is laid out with the fonts of the manifest from
    // the first frame on.
    tester.binding().pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(fonts));
    // The host's side, once the application is fresh.
    scene = std::make_unique<platform::host::WindowSceneHost>(tester.binding());
    // The surface callback reads the scene member each time it is called, so the scene has to
    // exist before this object and outlive it.
    end = std::make_unique<platform::host::VorlixAnalyticsHost>(platform::host::VorlixAnalyticsHost::Options{
        .messenger = bridge.host(), .surface = [this] { return std::shared_ptr<ios::UIView>(scene->surface()); }});
  }

  void TearDown() override {
    // The order matters: the app side stops first, then the recorder is deactivated, which can
    // queue a last finalization, and the drain runs that work while the environment, the folder
    // and the receiver are still in place.
    reporter.reset();
    if (auto recorder = ReplayRecorder::sharedRecorder()) recorder->deactivateRecorder();
    io->drain();
    // Goes before the scene, because its surface callback dereferences the scene.
    end.reset();
    scene.reset();
    resetAnalyticsForTesting();
    uploads.reset();
    ReplayEnvironment::shared() = saved;
    VorlixCore::install(nullptr);
    ios::UIApplication::shared().reset();
    ios::RunLoop::main().reset();
    ios::StandardDefaults::standard().reset();
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that is already gone or cannot
    // be removed does not fail the test.
    std::filesystem::remove_all(folder, ignored);
  }

  // The app as the SDK's analytics package wires it, on this test's bridge.
  void startApp() {
    auto channel = std::make_shared<vorlix::VorlixAnalyticsMethodChannel>(bridge.app());
    // Each callback holds the channel by shared pointer, so the channel lives as long as the
    // reporter even though the local variable ends with this function.
    reporter = std::make_unique<vorlix::ReplayMaskReporter>(
        [channel] { return channel->replayMaskRules(); },
        [channel](vorlix::ReplayMaskList rects) { return channel->setReplayMasks(std::move(rects)); },
        [channel](vorlix::ReplayFrame frame) { return channel->setReplayFrame(std::move(frame)); });
    auto result = channel->initialize();
    // The answer travels over the bridge as queued work. The result is done only after this idle,
    // and the reporter starts only once the status is ready.
    tester.idle();
    ASSERT_TRUE(result.isDone());
    ASSERT_EQ(result.get().status, vorlix::VorlixInitStatus::ready);
    reporter->start(&tester.binding());
    tester.idle();
  }

  // The random part of the name gives each test instance its own folder, so runs side by side do
  // not see or delete each other's files.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vorlix-host-e2e-" + tk::uuidV4());
  ReplayEnvironment saved;
  // Outlives the tree that shows it.
  tk::TextEditingController field{kSecret};
  tk::testing::WidgetTester tester;
  std::shared_ptr<const tk::FontCollection> fonts;
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
  std::shared_ptr<ManualSerialQueue> io = std::make_shared<ManualSerialQueue>();
  platform::testing::LocalHttpReceiver receiver;
  std::shared_ptr<testing::AwaitedUploadThread> uploads;
  // Declared before the host end and the reporter that use its two sides. Members are destroyed in
  // reverse order, so the bridge goes after them.
  tk::MessengerBridge bridge;
  std::unique_ptr<platform::host::WindowSceneHost> scene;
  std::unique_ptr<platform::host::VorlixAnalyticsHost> end;
  std::unique_ptr<vorlix::ReplayMaskReporter> reporter;
};

TEST_F(ReplayHostEndToEndTest, TheUploadedVideoHidesTheTextFieldsText) {
  const tk::TextStyle big{.fontSize = 40, .color = tk::Color(0xFF000000)};
  // Rows of the column in points: a gap from 0 to 100, the field from 100 to 160, a gap from 160
  // to 400 and the plain text from 400 to 460. The pixel areas sampled at the end follow from
  // these heights.
  tester.pumpWidget(tk::Box(
      {.color = tk::Color(0xFFFFFFFF)},
      tk::Align({.alignment = tk::Alignment::topLeft()},
                tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                           {tk::SizedBox({.height = 100}),
                            tk::SizedBox({.width = 350, .height = 60},
                                         tk::TextField({.controller = &field, .style = big})),
                            tk::SizedBox({.height = 240}),
                            // The same text unmasked: proves the check below sees text.
                            tk::SizedBox({.width = 350, .height = 60}, tk::Text(kSecret, big))}))));
  startApp();

  auto recorder = ReplayRecorder::sharedRecorder();
  ASSERT_TRUE(recorder);
  // Twelve pumps of 250 ms make 3 s of app time. Draining after each one lets the work a frame has
  // queued finish before the next frame is taken.
  for (int i = 0; i < 12; ++i) {
    tester.pump(250ms);
    io->drain();
  }
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.runtime, "tk");
  // The page is hidden: the segment closes and is encoded and sent.
  tester.setLifecycleState(tk::AppLifecycleState::hidden);
  // Encoding and handing over to the uploader happen on this queue, so without the drain there
  // would be no upload to wait for.
  io->drain();
  tester.idle();
  ASSERT_TRUE(uploads);
  // The uploader works on its own thread, so the receiver's requests are read only after this
  // wait. The count of one also shows that the 3 s went into a single segment.
  ASSERT_EQ(uploads->waitForEnqueued(), 1u);

  const auto requests = receiver.requestsTo(ApiReplaySegmentSender::kPath);
  ASSERT_EQ(requests.size(), 1u);
  // The part is looked up by its name, so the test does not depend on the order of the parts in
  // the request.
  const auto video = std::find_if(requests[0].parts.begin(), requests[0].parts.end(),
                                  [](const auto& part) { return part.name == "segment"; });
  ASSERT_NE(video, requests[0].parts.end());
  EXPECT_EQ(video->contentType, "video/mp4");
  const auto path = folder / "received.mp4";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // decoder opens the file.
  std::ofstream(path, std::ios::binary) << video->bytes;
  const auto decoded = testing::decode(path);
  ASSERT_FALSE(decoded.pictures.empty());
  // The first picture is the strictest choice: the cover has to be there from the start of the
  // recording, not only once later mask reports have arrived.
  const auto& picture = decoded.pictures.front().image;
  // 390 × 844 points at 3× is capped at 2×.
  ASSERT_EQ(std::pair(picture.width, picture.height), std::pair(780, 1688));
  // The field (y 100 to 160 pt) lies under one flat cover; the text below it does not.
  EXPECT_LE(testing::colourSpread(picture, 20, 210, 680, 310), 12);
  // The plain text at 400 to 460 points fills rows 800 to 920 at 2×, and the sample stays 10
  // pixels inside them. The field's sample does the same with rows 200 to 320. Without the high
  // spread here, a blank picture would pass the check on the field.
  EXPECT_GT(testing::colourSpread(picture, 20, 810, 680, 910), 100);
}

}  // namespace vorlix::native::replay_host_end_to_end_test
