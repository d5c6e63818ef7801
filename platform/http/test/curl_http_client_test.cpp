/*
 * Checks an HTTP client over real sockets against a scripted loopback server: whole answers,
 * streamed bodies, timeouts, refusals and teardown. A handler decides the server's reply, and
 * await or awaitError runs the event loop until the client's future is done. Handlers run on a
 * server thread while the test runs the loop, so what a handler writes may be read only after its
 * answer has arrived. Tests whose reply hangs or never ends also hand the loop to the server,
 * which reports there that the client has left.
 */
#include "platform/http/curl_http_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include "platform/http/http_error.hpp"
#include "platform/http/test/loopback_http_server.hpp"

namespace platform {
namespace {

using Reply = testing::LoopbackHttpServer::Reply;
using ServerRequest = testing::LoopbackHttpServer::Request;

// Uses EXPECT because ASSERT returns without a value, which a function returning T can't do. A
// failed request makes get() throw and so fails the test.
template <class T>
T await(tk::EventLoop& loop, const tk::Future<T>& future) {
  EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
  return future.get();
}

// The reverse of await: the request has to fail, and the error is returned by value so that the
// caller can check its kind and message.
template <class T>
HttpError awaitError(tk::EventLoop& loop, const tk::Future<T>& future) {
  EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
  try {
    future.get();
  } catch (const HttpError& e) {
    return e;
  }
  // Reached when get() returned normally. The failure is recorded here, and the placeholder's kind
  // matches none that the tests ask for.
  ADD_FAILURE() << "expected an HttpError";
  return HttpError(HttpError::Kind::other, "none");
}

struct CurlHttpClientTest : ::testing::Test {
  tk::EventLoop loop;  // real time: these talk to a real server on 127.0.0.1
};

TEST_F(CurlHttpClientTest, SendsMethodHeadersAndBodyAndReadsTheWholeAnswer) {
  // Declared before the server, whose destructor joins its threads, so the handler never writes to
  // a dead object.
  ServerRequest seen;
  testing::LoopbackHttpServer server([&](const ServerRequest& r) {
    seen = r;
    // Without chunked framing the two pieces are joined into one body of 6 + 2 = 8 bytes.
    return Reply{.status = 201, .reason = "Created", .headers = {{"Content-Type", "application/json"}},
                 .chunks = {"{\"id\":", "7}"}};
  });
  CurlHttpClient client;
  HttpRequest request{.method = "PATCH", .url = server.url("/rest/v1/t?id=eq.7"),
                      .headers = {{"apikey", "k"}, {"Content-Type", "application/json"}}, .body = "{\"a\":1}"};
  auto response = await(loop, client.send(request));
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.reason, "Created");
  // Asked for in lower case although the server sent "Content-Type": header lookup has to ignore
  // case.
  EXPECT_EQ(response.headers.get("content-type"), "application/json");
  EXPECT_EQ(response.body, "{\"id\":7}");
  EXPECT_EQ(seen.method, "PATCH");
  EXPECT_EQ(seen.target, "/rest/v1/t?id=eq.7");
  EXPECT_EQ(seen.headers.get("apikey"), "k");
  EXPECT_EQ(seen.body, "{\"a\":1}");
}

TEST_F(CurlHttpClientTest, AnErrorStatusIsAnAnswerNotAFailure) {
  testing::LoopbackHttpServer server([](const ServerRequest&) {
    return Reply{.status = 404, .reason = "Not Found", .chunks = {"gone"}};
  });
  CurlHttpClient client;
  // await would throw if the client treated 404 as a failure; only ok() tells this answer from a
  // success.
  auto response = await(loop, client.send({.url = server.url("/x")}));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.reason, "Not Found");
  EXPECT_EQ(response.body, "gone");
  EXPECT_FALSE(response.ok());
}

TEST_F(CurlHttpClientTest, StreamsTheBodyInChunksAsItArrives) {
  testing::LoopbackHttpServer server([](const ServerRequest&) {
    return Reply{.headers = {{"Content-Type", "text/event-stream"}},
                 .chunks = {"data: 1\n\n", "data: 2\n\n", "data: 3\n\n"}, .chunked = true};
  });
  CurlHttpClient client;
  // This future is done once the head is in; the body follows through the stream.
  auto head = await(loop, client.sendStreamed({.method = "POST", .url = server.url("/functions/v1/f")}));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.headers.get("Content-Type"), "text/event-stream");
  std::string body;
  bool done = false;
  auto sub = head.body.listen([&](const std::string& c) { body += c; }, nullptr, [&] { done = true; });
  EXPECT_TRUE(loop.runUntil([&] { return done; }));
  // Only the joined text is compared, since the transport may merge or split the server's chunks.
  EXPECT_EQ(body, "data: 1\n\ndata: 2\n\ndata: 3\n\n");
}

TEST_F(CurlHttpClientTest, CancellingTheBodyStopsTheTransfer) {
  testing::LoopbackHttpServer server(
      [](const ServerRequest&) { return Reply{.chunks = {std::string(4096, 'x')}, .mode = Reply::Mode::endless}; },
      &loop);
  CurlHttpClient client;
  auto head = await(loop, client.sendStreamed({.url = server.url("/endless")}));
  std::size_t received = 0;
  // Declared before it is assigned because the callback needs it to cancel its own subscription.
  tk::StreamSubscription<std::string> sub;
  sub = head.body.listen([&](const std::string& c) {
    received += c.size();
    sub.cancel();  // after the first chunk
  });
  EXPECT_TRUE(loop.runUntil([&] { return received > 0; }));
  // Kept so that the last check can show that no chunk was delivered while the loop ran on after
  // the cancel.
  const auto atCancel = received;
  // The server only notices once curl has dropped the connection.
  EXPECT_TRUE(loop.runUntil([&] { return server.clientLeft(); }));
  EXPECT_EQ(received, atCancel);
}

TEST_F(CurlHttpClientTest, ATimeoutFailsTheRequest) {
  testing::LoopbackHttpServer server([](const ServerRequest&) { return Reply{.mode = Reply::Mode::hang}; }, &loop);
  CurlHttpClient client;
  // The server never answers, so only the timeout can end this request; 200 ms replaces the 30
  // second default to keep the test short.
  auto error = awaitError(loop, client.send({.url = server.url("/slow"), .timeout = std::chrono::milliseconds(200)}));
  EXPECT_EQ(error.kind(), HttpError::Kind::timeout);
  EXPECT_THAT(error.what(), ::testing::HasSubstr("GET http://127.0.0.1"));
}

TEST_F(CurlHttpClientTest, ARefusedConnectionFailsWithoutLeakingTheQuery) {
  unsigned short port = 0;
  {
    // Borrows a free port and gives it up at the end of the block, so the connect below is
    // refused.
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    port = a.local_endpoint().port();
  }
  CurlHttpClient client;
  auto error = awaitError(loop, client.send({.url = "http://127.0.0.1:" + std::to_string(port) + "/x?apikey=secret"}));
  EXPECT_EQ(error.kind(), HttpError::Kind::connection);
  EXPECT_THAT(error.what(), ::testing::Not(::testing::HasSubstr("secret")));
}

TEST_F(CurlHttpClientTest, RefusesWhatIsNotAnHttpRequestBeforeSendingIt) {
  CurlHttpClient client;
  EXPECT_EQ(awaitError(loop, client.send({.url = "file:///etc/passwd"})).kind(), HttpError::Kind::invalidRequest);
  // A line break inside a value would start a second header on the wire. No server runs here, and
  // the kind shows that the request was refused as such and did not fail to connect.
  EXPECT_EQ(awaitError(loop, client.send({.url = "http://127.0.0.1:1/", .headers = {{"X", "a\r\nInjected: 1"}}})).kind(),
            HttpError::Kind::invalidRequest);
}

TEST_F(CurlHttpClientTest, RequestsInFlightFailWhenTheClientGoes) {
  testing::LoopbackHttpServer server([](const ServerRequest&) { return Reply{.mode = Reply::Mode::hang}; }, &loop);
  auto client = std::make_unique<CurlHttpClient>();
  auto future = client->send({.url = server.url("/slow")});
  // No head has arrived for this one either, so its failure has to come through the future and not
  // through a body stream.
  auto streamed = client->sendStreamed({.url = server.url("/slow")});
  // Both futures outlive the client, and destroying it must still complete them.
  client.reset();
  EXPECT_EQ(awaitError(loop, future).kind(), HttpError::Kind::cancelled);
  EXPECT_EQ(awaitError(loop, streamed).kind(), HttpError::Kind::cancelled);
}

}  // namespace
}  // namespace platform
