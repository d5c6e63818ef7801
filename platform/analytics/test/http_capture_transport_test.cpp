/*
 * Drives the capture transport with a scripted HTTP client, checking both the request it sends and
 * the boolean it resolves to. The tests queue an answer on the shared fake before they send.
 */
#include "platform/analytics/http_capture_transport.hpp"

#include <gtest/gtest.h>

#include "platform/testing/fake_http_client.hpp"

namespace {

struct HttpCaptureTransportTest : ::testing::Test {
  // The loop takes the clock and the transport takes the client, so the declaration order matters:
  // what is used must come before its user.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<platform::testing::FakeHttpClient> http = std::make_shared<platform::testing::FakeHttpClient>();
  platform::HttpCaptureTransport transport{http};

  bool sendOnce() {
    auto sent = transport.send("https://capture.example.test/batch/", R"({"batch":[]})");
    loop.runUntilIdle();
    return sent.get();
  }
};

TEST_F(HttpCaptureTransportTest, PostsTheBatchAsJson) {
  http->enqueue(platform::testing::FakeHttpClient::Answer::json(200, {{"status", 1}}));
  EXPECT_TRUE(sendOnce());
  const auto& request = http->lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://capture.example.test/batch/");
  EXPECT_EQ(request.body, R"({"batch":[]})");
  EXPECT_EQ(request.headers.get("content-type").value_or(""), "application/json");
}

TEST_F(HttpCaptureTransportTest, RefusalsAndTransportFailuresAreFalseNotErrors) {
  http->enqueue(platform::testing::FakeHttpClient::Answer::text(503, "busy"));
  EXPECT_FALSE(sendOnce());
  // Unlike the 503 above, no response exists here: the client itself fails, and the transport must
  // still resolve to false.
  http->enqueue(platform::testing::FakeHttpClient::Answer::fail(platform::HttpError(platform::HttpError::Kind::timeout, "slow")));
  EXPECT_FALSE(sendOnce());
}

}  // namespace
