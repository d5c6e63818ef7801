/*
 * Checks the behaviour of the scripted client that other tests lean on: answers arrive only when
 * the loop runs, requests are logged even without an answer, and a listener's cancel reaches the
 * exchange. The splitting helper needs no loop and is tested without the fixture.
 */
#include "platform/testing/fake_http_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::testing {
namespace {

struct FakeHttpClientTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  FakeHttpClient http;
};

TEST_F(FakeHttpClientTest, LogsRequestsAndAnswersInOrderOnALaterTurn) {
  http.enqueue(FakeHttpClient::Answer::json(200, {{"a", 1}}));
  http.enqueue(FakeHttpClient::Answer::fail(HttpError(HttpError::Kind::timeout, "slow")));
  auto first = http.send({.url = "http://h/1"});
  auto second = http.send({.url = "http://h/2"});
  // Two answers were queued for three requests, so this one finds the queue empty.
  auto third = http.send({.url = "http://h/3"});
  EXPECT_FALSE(first.isDone());
  loop.runUntilIdle();
  EXPECT_EQ(first.get().body, R"({"a":1})");
  EXPECT_EQ(first.get().reason, "OK");
  EXPECT_THROW(second.get(), HttpError);
  EXPECT_THROW(third.get(), HttpError);  // nothing scripted
  ASSERT_EQ(http.requests().size(), 3u);
  EXPECT_EQ(http.requests()[2].url, "http://h/3");
}

TEST_F(FakeHttpClientTest, ADeferredStreamRecordsItsCancellation) {
  http.deferNext();
  auto head = http.sendStreamed({.url = "http://h/s"});
  // Available without running the loop, since a deferred request is listed during the call itself.
  auto exchange = http.pendingExchange();
  ASSERT_NE(exchange, nullptr);
  exchange->respondHead(200, {{"Content-Type", "text/event-stream"}});
  loop.runUntilIdle();
  std::vector<std::string> seen;
  // Declared before listen() so that the callback can capture it and cancel from within.
  tk::StreamSubscription<std::string> sub;
  sub = head.get().body.listen([&](const std::string& c) {
    seen.push_back(c);
    sub.cancel();
  });
  exchange->push("a");
  loop.runUntilIdle();
  // The callback cancelled on "a", so this chunk must be dropped.
  exchange->push("b");
  loop.runUntilIdle();
  EXPECT_THAT(seen, ::testing::ElementsAre("a"));
  EXPECT_TRUE(exchange->isCancelled());
}

TEST(SplitAt, CutsAtTheGivenOffsets) {
  // The pieces are characters 0 to 0, 1 to 3, and 4 to the end.
  EXPECT_THAT(splitAt("abcdef", {1, 4}), ::testing::ElementsAre("a", "bcd", "ef"));
  EXPECT_THAT(splitAt("ab", {}), ::testing::ElementsAre("ab"));
}

}  // namespace
}  // namespace platform::testing
