/*
 * Runs the tracking host service behind the app's client, with an in-process bridge between them,
 * a scripted prompt in place of the person and a fake clock. A request goes from the client to the
 * service, which shows the prompt unless it already has an answer or the app is not active. The
 * answer and the identifiers live in a data directory that outlasts the service, so replacing the
 * service on the same directory stands for another run of the app. The prompt object is shared by
 * those runs, which lets its count show whether a later run asked again.
 */
#include "platform/host/tracking_host_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/scripted_tracking_prompt.hpp"
#include "platform/plugins/channel_tracking_host.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::host {
namespace {

using plugins::ChannelTrackingHost;
using Status = plugins::TrackingAuthorizationStatus;
using std::chrono::seconds;

// A data directory of its own, removed with the test.
struct DataDirectory {
  std::filesystem::path path;
  DataDirectory() {
    // The object's address keeps two directories in one process apart. Addresses can repeat from
    // one run to the next, so anything left under the same name is removed first.
    path = std::filesystem::temp_directory_path() /
           ("quorvel-tracking-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(path);
  }
  ~DataDirectory() { std::filesystem::remove_all(path); }
};

// The service is declared last because its initialiser uses the bridge, the directory and the
// prompt. It is also destroyed first, before the directory is removed.
struct TrackingHostServiceTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  DataDirectory data;
  std::shared_ptr<ScriptedTrackingPrompt> prompt = std::make_shared<ScriptedTrackingPrompt>();
  tk::MessengerBridge bridge;
  ChannelTrackingHost app{bridge.app()};
  std::shared_ptr<TrackingHostService> service = startService();

  std::shared_ptr<TrackingHostService> startService() {
    return TrackingHostService::start({.messenger = bridge.host(), .dataDirectory = data.path, .prompt = prompt});
  }
  // A host run again on the same device.
  void restart() {
    // Ends the old service before the new one takes over the bridge and the directory; a plain
    // assignment would have both alive for a moment.
    service.reset();
    service = startService();
  }
  template <class T>
  T settled(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
  Status request() { return settled(app.requestTrackingAuthorization()); }
  Status status() { return settled(app.trackingAuthorizationStatus()); }
};

TEST_F(TrackingHostServiceTest, TheQuestionIsAskedOnceAndItsAnswerKeptAcrossRuns) {
  // One row for each answer: what the person taps, the status it leads to, and whether the app
  // then sees a real advertising identifier.
  struct Case {
    bool allow;
    Status status;
    bool idShown;
  };
  for (const Case& c : {Case{true, Status::authorized, true}, Case{false, Status::denied, false}}) {
    SCOPED_TRACE(plugins::toString(c.status));
    // Cleared before the restart, so the service starts without the answer of the previous row.
    std::filesystem::remove_all(data.path);
    prompt->asked = 0;
    prompt->allow = c.allow;
    restart();
    const auto vendor = settled(app.identifierForVendor());
    ASSERT_TRUE(vendor.has_value());
    // The length of a UUID written as text: 32 digits and 4 hyphens.
    EXPECT_EQ(vendor->size(), 36U);
    EXPECT_EQ(status(), Status::notDetermined);
    EXPECT_EQ(settled(app.advertisingIdentifier()), TrackingHostService::kZeroAdvertisingId);

    // Moves the clock away from the start of the service, so a decision time taken at start would
    // not match.
    clock.advance(seconds(90));
    // Worked out before the request while the fake clock stands still, so it is the moment of the
    // answer. The later request and the restart must leave it alone.
    const auto answeredAt = tk::DateTime::fromInstant(clock.now(), true).toIso8601String();
    EXPECT_EQ(request(), c.status);
    EXPECT_EQ(request(), c.status);
    EXPECT_EQ(prompt->asked, 1);
    const auto advertising = settled(app.advertisingIdentifier());
    // After a denial the app keeps getting the zero identifier; after a grant it gets another one.
    EXPECT_EQ(advertising != TrackingHostService::kZeroAdvertisingId, c.idShown);

    restart();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(request(), c.status);
    EXPECT_EQ(prompt->asked, 1);
    // Both identifiers must match the first run, so they are read back and not made again.
    EXPECT_EQ(settled(app.identifierForVendor()), vendor);
    EXPECT_EQ(settled(app.advertisingIdentifier()), advertising);
    EXPECT_EQ(service->decidedAt(), answeredAt);
  }
}

TEST_F(TrackingHostServiceTest, AnAppThatIsNotActiveIsAnsweredNotDeterminedWithoutAQuestion) {
  // An inactive app gets its reply without a prompt, and that reply is not kept: once active, the
  // same service asks and returns the real answer.
  service->setAppActive(false);
  EXPECT_EQ(request(), Status::notDetermined);
  EXPECT_EQ(prompt->asked, 0);
  service->setAppActive(true);
  EXPECT_EQ(request(), Status::authorized);
  EXPECT_EQ(prompt->asked, 1);
}

TEST_F(TrackingHostServiceTest, RequestsWhileTheQuestionShowsShareItsAnswer) {
  prompt->hold = true;
  // Neither request is settled before the other is sent, so both wait on one prompt and a single
  // answer finishes them.
  auto first = app.requestTrackingAuthorization();
  auto second = app.requestTrackingAuthorization();
  loop.runUntilIdle();
  EXPECT_EQ(prompt->asked, 1);
  EXPECT_FALSE(first.isDone());
  prompt->answer(false);
  EXPECT_EQ(settled(first), Status::denied);
  EXPECT_EQ(settled(second), Status::denied);
}

TEST_F(TrackingHostServiceTest, AQuestionThatCouldNotShowIsAskedAgainNextTime) {
  // A prompt that fails still counts as asked but leaves no decision, so the second request shows
  // it again, which makes 2.
  prompt->failNext();
  EXPECT_EQ(request(), Status::notDetermined);
  EXPECT_EQ(request(), Status::authorized);
  EXPECT_EQ(prompt->asked, 2);
}

TEST_F(TrackingHostServiceTest, AnUnreadableStateFileCountsAsAFirstStart) {
  service.reset();
  // The cut-off JSON already contains "authorized", so taking any part of it would show in the
  // status below.
  std::ofstream(data.path / TrackingHostService::kFileName) << "{\"status\": \"authorized\", ";
  service = startService();
  EXPECT_EQ(status(), Status::notDetermined);
  // A broken file does not block a new answer: it is asked for, saved, and read back after the
  // restart.
  EXPECT_EQ(request(), Status::authorized);
  restart();
  EXPECT_EQ(status(), Status::authorized);
}

TEST_F(TrackingHostServiceTest, UnknownMethodsAreNotImplementedAndAGoneServiceAnswersNothing) {
  // Uses the client's channel name directly, to send a method that the client itself does not
  // offer.
  tk::MethodChannel channel(ChannelTrackingHost::kChannelName, bridge.app());
  auto unknown = channel.invokeMethod("openSettings");
  loop.runUntilIdle();
  EXPECT_THROW(unknown.get(), tk::MissingPluginException);

  // With the service gone the bridge has no one to answer, and the client sees the same exception
  // as for an unknown method.
  service.reset();
  auto gone = app.trackingAuthorizationStatus();
  loop.runUntilIdle();
  EXPECT_THROW(gone.get(), tk::MissingPluginException);
}

}  // namespace
}  // namespace platform::host
