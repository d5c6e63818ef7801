// The analytics framework behind the host's services: the app configures the
// SDK and starts analytics over the bridge, the page shows and is touched.
#include "host/host_vorlix_analytics.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "frameworks/vorlix_analytics/manual_serial_queue.hpp"
#include "frameworks/vorlix_analytics/replay_recorder.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics_internals.hpp"
#include "host/host_services.hpp"
#include "host/test/fake_page_link.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_window.hpp"
#include "platform/uikit/ui_window_scene.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/scoped_environment.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace host::host_vorlix_analytics_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorlix::native::ReplayEnvironment;
using vorlix::native::ReplayRecorder;

// A process as the host starts it: a fresh application and framework, replay
// on a manual io queue with nothing uploaded, the host's services over a page.
struct HostVorlixAnalyticsTest : ::testing::Test {
  // Being the fixture's first member, it is built before the others and destroyed after them. So
  // the process-wide singletons are reset before the services come up, and again once the
  // services, the queue and the page are gone.
  struct Fresh {
    // The initializer runs before the constructor's body, so the settings are copied before
    // reset() can touch them.
    ReplayEnvironment saved = ReplayEnvironment::shared();
    Fresh() { reset(); }
    // The saved settings go back after the reset, so they are what the next test finds. This also
    // drops the makeQueue lambda, which captured this fixture.
    ~Fresh() {
      reset();
      ReplayEnvironment::shared() = saved;
    }
    static void reset() {
      vorlix::native::resetAnalyticsForTesting();
      ios::UIApplication::shared().reset();
      ios::RunLoop::main().reset();
      ios::StandardDefaults::standard().reset();
    }
  } fresh;
  // The random part of the name keeps runs at the same time out of each other's files.
  const fs::path data = fs::temp_directory_path() / ("quorvel-host-analytics-" + tk::uuidV4());
  // Work put on this queue waits until a test calls drain(), so a test decides when replay's file
  // work happens.
  std::shared_ptr<vorlix::native::ManualSerialQueue> io = std::make_shared<vorlix::native::ManualSerialQueue>();
  tk::testing::WidgetTester tester;
  tk::MessengerBridge bridge;
  testing::FakePageLink page;
  std::unique_ptr<HostServices> services;

  // The replay environment is changed before HostServices is made, so whatever the services set up
  // finds the manual queue and no uploader.
  HostVorlixAnalyticsTest() {
    auto& environment = ReplayEnvironment::shared();
    environment.makeQueue = [this] { return io; };
    environment.makeUploader = nullptr;
    services = std::make_unique<HostServices>(tester.loop(), bridge.host(), page,
                                              HostServicesOptions{.dataDirectory = data});
  }
  // The order matters: the services go first, then the work they left on the queue runs, and the
  // directory is removed last. Draining after the removal could write files back into it.
  ~HostVorlixAnalyticsTest() override {
    services.reset();
    io->drain();
    fs::remove_all(data);
  }

  // Calls from the app's end of the bridge, so each request crosses the messenger to the services
  // as the app's own would, and then runs the test loop for the answer. Left out, the arguments
  // are a null value.
  tk::EncodableValue call(const char* channel, std::string method, tk::EncodableValue arguments = {}) {
    return tk::testing::settle(tester.loop(),
                               tk::MethodChannel(channel, bridge.app()).invokeMethod(std::move(method), std::move(arguments)));
  }
  // The pointer id is fixed at 1, so a "pointerDown" and the "pointerUp" after it belong to the
  // same finger.
  void pointer(const char* kind, double x, double y) {
    page.input({{"type", "input"}, {"kind", kind}, {"pointer", 1}, {"x", x}, {"y", y}});
  }
};

TEST_F(HostVorlixAnalyticsTest, AConfiguredAppRecordsThePageAndItsTapsInTheSandbox) {
  tk::testing::ScopedEnvironment backend{"QUORVEL_VORLIX_BACKEND_URL", "http://127.0.0.1:9"};
  tester.pumpWidget(tk::Box({.color = tk::Color(0xFF3366CC)}));
  call("vorlix_core", "configure", tk::EncodableMap{{"appId", "project1"}});
  // Both halves of the setup are in place here, the app id through configure and the backend
  // through the environment. The next test takes away one at a time and gets "notConfigured".
  EXPECT_EQ(call("vorlix_analytics", "initialize", tk::EncodableMap{{"crashReporting", true}, {"sessionReplay", true}}),
            (tk::EncodableValue(tk::EncodableMap{{"status", "ready"}})));
  auto recorder = ReplayRecorder::sharedRecorder();
  ASSERT_TRUE(recorder);
  EXPECT_TRUE(recorder->isActive());
  EXPECT_EQ(call("vorlix_analytics", "replayMaskRules"),
            (tk::EncodableValue(
                tk::EncodableMap{{"maskAllText", true}, {"maskAllImages", true}, {"captureFrames", false}})));

  // Four pumps of 250 ms move the test's time on by one second, after which a segment has to be
  // open.
  for (int i = 0; i < 4; ++i) tester.pump(250ms);
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.runtime, "tk");
  // A press and its release count as one touch. Its place is stored as a fraction of the page: 195
  // of 390 points across is 0.5, and 211 of 844 down is 0.25.
  pointer("pointerDown", 195, 211);
  pointer("pointerUp", 195, 211);
  ASSERT_EQ(recorder->segment()->meta.touches.size(), 1u);
  EXPECT_DOUBLE_EQ(recorder->segment()->meta.touches[0].x, 0.5);
  EXPECT_DOUBLE_EQ(recorder->segment()->meta.touches[0].y, 0.25);
  // Other input and pointers of the wrong shape touch nothing.
  for (const auto& other : {nlohmann::json{{"type", "input"}, {"kind", "wheel"}, {"x", 1}, {"y", 1}, {"dx", 0}, {"dy", 9}},
                            nlohmann::json{{"type", "input"}, {"kind", "pointerDown"}, {"pointer", "2"}, {"x", 1}, {"y", 1}},
                            nlohmann::json{{"type", "input"}, {"kind", "pointerDown"}, {"pointer", 3}}}) {
    // The wheel event has no pointer, the second input gives its pointer as the string "2" instead
    // of a number, and the third has no x and y.
    page.input(other);
  }
  // Zero also shows that the earlier "pointerUp" released pointer 1.
  EXPECT_EQ(ios::UIApplication::shared().activeWindowScene()->keyWindow()->touchesDown(), 0);

  // The directory is looked for after the drain because the file work sits on the manual queue
  // until then. The app id given to configure, "project1", is part of the path.
  io->drain();
  EXPECT_TRUE(fs::is_directory(data / "Library" / "Caches" / "vorlix" / "replay" / "project1" / "segment"));

  // Leaving the page closes the segment; the host going away stops replay.
  tester.setLifecycleState(tk::AppLifecycleState::hidden);
  EXPECT_FALSE(recorder->isActive());
  EXPECT_FALSE(recorder->segment());
  // The fixture's destructor resets the same pointer again, which does nothing once it is empty.
  services.reset();
  EXPECT_EQ(ReplayRecorder::sharedRecorder(), nullptr);
  EXPECT_EQ(vorlix::native::VorlixCore::installed(), nullptr);
  EXPECT_TRUE(ios::UIApplication::shared().connectedScenes().empty());
}

// Tries each half of the setup alone: first an app id without a backend, then a backend without an
// app id. The inner block ends the first environment override before the second one begins.
TEST_F(HostVorlixAnalyticsTest, WithoutABackendOrAKeyAnalyticsIsNotConfigured) {
  {
    tk::testing::ScopedEnvironment noBackend{"QUORVEL_VORLIX_BACKEND_URL", nullptr};
    call("vorlix_core", "configure", tk::EncodableMap{{"appId", "project1"}});
    EXPECT_EQ(call("vorlix_analytics", "initialize"),
              (tk::EncodableValue(tk::EncodableMap{{"status", "notConfigured"}})));
  }
  tk::testing::ScopedEnvironment backend{"QUORVEL_VORLIX_BACKEND_URL", "http://127.0.0.1:9"};
  // A host whose app never configured the SDK.
  services.reset();
  // The old services were reset on their own line first. A plain assignment would build the new
  // ones while the old still lived, and the old ones' teardown would then hit the singletons both
  // share.
  services = std::make_unique<HostServices>(tester.loop(), bridge.host(), page, HostServicesOptions{.dataDirectory = data});
  EXPECT_EQ(call("vorlix_analytics", "initialize"), (tk::EncodableValue(tk::EncodableMap{{"status", "notConfigured"}})));
  EXPECT_EQ(ReplayRecorder::sharedRecorder(), nullptr);
  EXPECT_TRUE(call("vorlix_analytics", "replayMaskRules").isNull());
  // Covers both halves of the test, since the two sets of services were given the same data
  // directory.
  EXPECT_FALSE(fs::exists(data / "Library"));
}

TEST_F(HostVorlixAnalyticsTest, TheMainRunLoopsObserversHearTheHostLoopWakingUp) {
  auto& loop = tester.loop();
  // Atomic because the observer raises it on the loop's thread while the other thread reads it.
  std::atomic<int> wakeUps = 0;
  ios::RunLoop::main().addAfterWaitingObserver([&] { ++wakeUps; });
  std::atomic<bool> done = false;
  std::thread other([&] {
    // Wakes the loop until the observer heard it once, then ends the wait.
    while (wakeUps.load() == 0) {
      // The empty task is there just to wake the loop. It is posted again and again because a post
      // that arrives while the loop is not waiting ends no wait, and the observer would hear
      // nothing.
      loop.postFromAnyThread([] {});
      std::this_thread::yield();
    }
    // The flag is set by a task on the loop itself, so the loop is awake to check its condition
    // again right after.
    loop.postFromAnyThread([&] { done = true; });
  });
  {
    // The loop has no work of its own here; what it runs comes from the other thread. The guard is
    // held for just this wait.
    tk::EventLoop::KeepAlive alive(loop);
    EXPECT_TRUE(loop.runUntil([&] { return done.load(); }));
  }
  // The thread uses the loop and both atomics by reference, so it has to end before they go out of
  // scope.
  other.join();
  EXPECT_GE(wakeUps.load(), 1);
}

}  // namespace host::host_vorlix_analytics_test
