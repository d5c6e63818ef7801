/*
 * Drives CaptureClient with a fake clock and a recording transport, so batching, timing and
 * retries are checked without a network or real waiting. Tests queue events through capture or
 * screen, let the loop run or move the clock, then read the recorded requests and the queue's
 * counters. Scripted answers make a send fail at once; holding keeps it open so that a test can
 * act while a batch is out.
 */
#include "platform/analytics/capture_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/analytics/recording_capture_transport.hpp"
#include "toolkit/async/event_loop.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Json = nlohmann::ordered_json;

struct CaptureClientTest : ::testing::Test {
  tk::FakeClock clock;
  // Declared after the clock it is built on, so it is destroyed first.
  tk::EventLoop loop{clock};
  std::shared_ptr<RecordingCaptureTransport> transport = std::make_shared<RecordingCaptureTransport>();

  std::shared_ptr<CaptureClient> client(std::size_t flushAt = 3, std::size_t maxQueue = 1000,
                                        std::size_t maxBatch = 100) {
    // The host's trailing slash exercises the trimming: the address must not come out with a
    // double slash.
    return CaptureClient::create({.host = "http://127.0.0.1:8000/",
                                  .apiKey = "key",
                                  .distinctId = "anon-1",
                                  .flushAt = flushAt,
                                  .flushInterval = 30s,
                                  .maxBatchSize = maxBatch,
                                  .maxQueueSize = maxQueue},
                                 transport);
  }

  // at() throws when the request was never sent, which fails the test rather than reading out of
  // range.
  std::vector<std::string> eventsOf(std::size_t request) const {
    std::vector<std::string> names;
    for (const auto& event : transport->requests().at(request).body["batch"]) names.push_back(event["event"]);
    return names;
  }
};

TEST_F(CaptureClientTest, SendsABatchWhenEnoughEventsWait) {
  auto analytics = client();
  analytics->capture("sheet_opened", Json{{"sheet_id", 4}});
  analytics->screen("/sheets", std::nullopt);
  EXPECT_TRUE(transport->requests().empty());
  analytics->capture("coachTaskGroupClicked", std::nullopt);
  loop.runUntilIdle();

  ASSERT_EQ(transport->requests().size(), 1u);
  const auto& request = transport->requests()[0];
  EXPECT_EQ(request.address, "http://127.0.0.1:8000/batch/");
  EXPECT_EQ(request.body["api_key"], "key");
  EXPECT_THAT(eventsOf(0), ElementsAre("sheet_opened", "$screen", "coachTaskGroupClicked"));
  const auto& first = request.body["batch"][0];
  EXPECT_EQ(first["properties"]["sheet_id"], 4);
  EXPECT_EQ(first["properties"]["distinct_id"], "anon-1");
  EXPECT_EQ(first["timestamp"], "2025-01-01T00:00:00.000Z");
  EXPECT_EQ(first["uuid"].get<std::string>().size(), 36u);
  EXPECT_EQ(request.body["batch"][1]["properties"]["$screen_name"], "/sheets");
  EXPECT_EQ(analytics->queuedCount(), 0u);
}

TEST_F(CaptureClientTest, AWaitingEventIsSentAfterTheInterval) {
  auto analytics = client();
  analytics->capture("support_opened", std::nullopt);
  // One second short of the 30 s interval; the next step completes it.
  clock.advance(29s);
  EXPECT_TRUE(transport->requests().empty());
  clock.advance(1s);
  ASSERT_EQ(transport->requests().size(), 1u);
  EXPECT_THAT(eventsOf(0), ElementsAre("support_opened"));
}

TEST_F(CaptureClientTest, AFailedBatchStaysQueuedAndIsRetriedLater) {
  transport->script({false});
  auto analytics = client(2);
  analytics->capture("a", std::nullopt);
  analytics->capture("b", std::nullopt);
  loop.runUntilIdle();
  ASSERT_EQ(transport->requests().size(), 1u);
  // Both are back in the queue; the retry timer is set as well, but c gets them sent sooner.
  EXPECT_EQ(analytics->queuedCount(), 2u);

  analytics->capture("c", std::nullopt);  // reaches flushAt: sent with the others
  loop.runUntilIdle();
  ASSERT_EQ(transport->requests().size(), 2u);
  EXPECT_THAT(eventsOf(1), ElementsAre("a", "b", "c"));
  EXPECT_EQ(analytics->queuedCount(), 0u);
}

TEST_F(CaptureClientTest, RetriesOnTheTimerAfterAFailure) {
  transport->script({false});
  auto analytics = client(1);
  analytics->capture("a", std::nullopt);
  loop.runUntilIdle();
  EXPECT_EQ(analytics->queuedCount(), 1u);
  clock.advance(30s);
  ASSERT_EQ(transport->requests().size(), 2u);
  // Equal batches, uuid and timestamp included, show that a retry resends the stored events and
  // does not stamp them anew.
  EXPECT_EQ(transport->requests()[0].body["batch"], transport->requests()[1].body["batch"]);
  EXPECT_EQ(analytics->queuedCount(), 0u);
}

TEST_F(CaptureClientTest, OneBatchInFlightAndWhatArrivesMeanwhileFollows) {
  transport->hold(true);
  auto analytics = client(1, 1000, 2);
  analytics->capture("a", std::nullopt);
  analytics->capture("b", std::nullopt);
  analytics->capture("c", std::nullopt);
  loop.runUntilIdle();
  ASSERT_EQ(transport->requests().size(), 1u);
  // Only a, since with flushAt 1 its capture starts the send before b and c are queued.
  EXPECT_THAT(eventsOf(0), ElementsAre("a"));

  // The answer resumes the same flush, which takes the two waiting events without a new capture or
  // timer.
  transport->answer(true);
  loop.runUntilIdle();
  ASSERT_EQ(transport->requests().size(), 2u);
  EXPECT_THAT(eventsOf(1), ElementsAre("b", "c"));  // cut at maxBatchSize 2
  transport->answer(true);
  loop.runUntilIdle();
  EXPECT_EQ(analytics->queuedCount(), 0u);
  EXPECT_EQ(transport->pendingCount(), 0u);
}

TEST_F(CaptureClientTest, ADroppedRequestGivesItsEventsBackAndFreesTheQueue) {
  transport->hold(true);
  auto analytics = client(1);
  analytics->capture("a", std::nullopt);
  loop.runUntilIdle();
  // Destroys the pending completer unanswered; the batch's destructor then has to restore the
  // event and clear _sending, or b could never be sent.
  transport->abandon();
  loop.runUntilIdle();
  EXPECT_EQ(analytics->queuedCount(), 1u);

  transport->hold(false);
  analytics->capture("b", std::nullopt);
  loop.runUntilIdle();
  ASSERT_EQ(transport->requests().size(), 2u);
  EXPECT_THAT(eventsOf(1), ElementsAre("a", "b"));
}

TEST_F(CaptureClientTest, TheQueueKeepsTheNewestEventsWhenFull) {
  auto waiting = client(10, 3);
  // flushAt 10 is never reached, so the cap of 3 acts alone: d pushes out a, and e pushes out b.
  for (const char* name : {"a", "b", "c", "d", "e"}) waiting->capture(name, std::nullopt);
  EXPECT_EQ(waiting->queuedCount(), 3u);
  EXPECT_EQ(waiting->droppedCount(), 2u);
  EXPECT_TRUE(waiting->flush().get());
  EXPECT_THAT(eventsOf(0), ElementsAre("c", "d", "e"));
}

TEST_F(CaptureClientTest, ARefusedBatchComingBackRespectsTheCap) {
  transport->hold(true);
  auto analytics = client(2, 3);
  for (const char* name : {"a", "b", "c", "d"}) analytics->capture(name, std::nullopt);
  loop.runUntilIdle();
  ASSERT_EQ(transport->requests().size(), 1u);  // a, b out; c, d wait
  transport->answer(false);
  loop.runUntilIdle();
  // a and b return in front of c and d, which makes four; the cap of 3 removes a, the oldest.
  EXPECT_EQ(analytics->queuedCount(), 3u);
  EXPECT_EQ(analytics->droppedCount(), 1u);

  transport->hold(false);
  // Three waiting events exceed flushAt 2, yet handing a batch back only sets the timer, so the
  // retry needs the full interval.
  clock.advance(30s);
  EXPECT_THAT(eventsOf(1), ElementsAre("b", "c", "d"));
  EXPECT_EQ(analytics->queuedCount(), 0u);
}

TEST_F(CaptureClientTest, TheClientCanGoWhileABatchIsOut) {
  transport->hold(true);
  auto analytics = client(1);
  analytics->capture("a", std::nullopt);
  loop.runUntilIdle();
  // This destroys the client, as the suspended flush holds it only weakly; the failed batch then
  // has no queue to return to and no retry follows.
  analytics.reset();
  transport->answer(false);
  loop.runUntilIdle();
  clock.advance(60s);
  EXPECT_EQ(transport->requests().size(), 1u);
}

TEST_F(CaptureClientTest, DisabledWithoutAnHttpHost) {
  for (const char* host : {"", "ftp://127.0.0.1", "127.0.0.1:8000"}) {
    auto analytics = CaptureClient::create({.host = host, .apiKey = "key"}, transport);
    EXPECT_FALSE(analytics->isEnabled()) << host;
    analytics->capture("a", std::nullopt);
    analytics->screen("b", std::nullopt);
    EXPECT_EQ(analytics->queuedCount(), 0u);
    // A disabled client reports true: there is nothing left to send.
    EXPECT_TRUE(analytics->flush().get());
  }
  clock.advance(60s);
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(CaptureClientTest, SettingsComeFromTheEnvironment) {
  ::setenv("QUORVEL_ANALYTICS_HOST", "https://127.0.0.1:9", 1);
  ::setenv("QUORVEL_ANALYTICS_API_KEY", "phc_test", 1);
  // The settings hold their own copies, so the checks can follow the removal of the variables.
  auto settings = CaptureClient::settingsFromEnvironment();
  ::unsetenv("QUORVEL_ANALYTICS_HOST");
  ::unsetenv("QUORVEL_ANALYTICS_API_KEY");
  EXPECT_EQ(settings.host, "https://127.0.0.1:9");
  EXPECT_EQ(settings.apiKey, "phc_test");
  EXPECT_TRUE(CaptureClient::settingsFromEnvironment().host.empty());
}

}  // namespace
}  // namespace platform
