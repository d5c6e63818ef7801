/*
 * Drives a WebSocket client against a throwaway server on a loopback port and checks opening,
 * exchange, closing and failure. The server handles its connection on a thread of its own with
 * blocking calls, while the test thread runs an event loop until a future is done or a recorded
 * event shows up. Text sent by the client doubles as a command, so a test picks how the connection
 * ends by what it sends. The stream's callbacks fill an Events, which the conditions given to
 * runUntil read.
 */
#include "platform/http/beast_web_socket_connector.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <thread>

#include "platform/http/http_error.hpp"

namespace platform {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// One-connection WebSocket server on 127.0.0.1: echoes text, and obeys "close:<code>" and "drop".
class EchoServer {
 public:
  // Port 0 lets the system pick a free port. The acceptor listens from here on, so a client may
  // connect before the thread reaches accept.
  EchoServer() : _acceptor(_ioc, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    _port = _acceptor.local_endpoint().port();
    _thread = std::thread([this] { serve(); });
  }
  ~EchoServer() {
    // When no client ever came, serve() still blocks in accept and the join would hang. This
    // connect releases it, and the socket closes with the block, so the read that follows in
    // serve() fails and the thread ends.
    if (!_accepted) {
      tcp::socket s(_ioc);
      beast::error_code ec;
      s.connect({boost::asio::ip::make_address("127.0.0.1"), _port}, ec);
    }
    // Waits for serve() to return. Tests declare the server first, so the client side is destroyed
    // before this runs.
    _thread.join();
  }
  std::string url(const std::string& target) const { return "ws://127.0.0.1:" + std::to_string(_port) + target; }
  // Written by the server thread without a lock. The write comes before the handshake is answered,
  // so a client that has finished connecting may read it.
  std::string target() const { return _target; }  // read after the handshake
  std::string apikey() const { return _apikey; }

 private:
  void serve() {
    tcp::socket socket(_ioc);
    beast::error_code ec;
    _acceptor.accept(socket, ec);
    // Set even when accept failed, because the destructor only asks whether the thread has got
    // past accept.
    _accepted = true;
    if (ec) return;
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> req;
    // The upgrade request is read by hand so that its target and header can be kept; accept(req)
    // below then answers the request already read.
    beast::http::read(socket, buffer, req, ec);
    if (ec || !websocket::is_upgrade(req)) return;
    _target = std::string(req.target());
    _apikey = std::string(req["apikey"]);
    websocket::stream<tcp::socket> ws(std::move(socket));
    ws.accept(req, ec);
    if (ec) return;
    for (;;) {
      // A new buffer for each message, otherwise the text would also hold earlier messages.
      beast::flat_buffer in;
      ws.read(in, ec);
      if (ec) return;
      const auto text = beast::buffers_to_string(in.data());
      if (text.starts_with("close:")) {
        // "close:4000" leaves "4000" after the six characters of the prefix, which becomes the
        // close code. The rest must be a number, as stoi throws otherwise.
        ws.close(websocket::close_reason(static_cast<websocket::close_code>(std::stoi(text.substr(6))), "bye"), ec);
        beast::flat_buffer rest;
        ws.read(rest, ec);  // until the client answers the close
        return;
      }
      if (text == "drop") {
        // Ends the TCP connection below the WebSocket layer, so the client gets no close frame.
        beast::get_lowest_layer(ws).shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws).close(ec);
        return;
      }
      ws.text(true);
      ws.write(boost::asio::buffer(text), ec);
      if (ec) return;
    }
  }

  boost::asio::io_context _ioc;
  tcp::acceptor _acceptor;
  unsigned short _port = 0;
  std::atomic<bool> _accepted{false};
  std::string _target;
  std::string _apikey;
  std::thread _thread;
};

// What one subscription saw; error stays null when the stream ends without a failure.
struct Events {
  std::vector<std::string> messages;
  std::exception_ptr error;
  bool done = false;
};

// The callbacks hold a reference to e, so it must outlive the subscription. Tests declare the
// Events first for that reason.
tk::StreamSubscription<std::string> record(WebSocket& ws, Events& e) {
  return ws.messages().listen([&](const std::string& m) { e.messages.push_back(m); },
                              [&](std::exception_ptr err) { e.error = err; }, [&] { e.done = true; });
}

struct BeastWebSocketTest : ::testing::Test {
  tk::EventLoop loop;
};

TEST_F(BeastWebSocketTest, OpensWithHeadersExchangesTextAndClosesCleanly) {
  EchoServer server;
  BeastWebSocketConnector connector;
  // The query and the header carry different keys, so the checks below show that each arrived by
  // its own way.
  auto future = connector.connect({.url = server.url("/realtime/v1/websocket?apikey=k&vsn=1.0.0"),
                                   .headers = {{"apikey", "header-key"}}});
  ASSERT_TRUE(loop.runUntil([&] { return future.isDone(); }));
  auto ws = future.get();
  EXPECT_TRUE(ws->isOpen());
  EXPECT_EQ(server.target(), "/realtime/v1/websocket?apikey=k&vsn=1.0.0");
  EXPECT_EQ(server.apikey(), "header-key");
  Events e;
  auto sub = record(*ws, e);
  ws->send("one");
  ws->send("two");
  ASSERT_TRUE(loop.runUntil([&] { return e.messages.size() == 2; }));
  EXPECT_THAT(e.messages, ::testing::ElementsAre("one", "two"));
  ws->close();
  // The socket counts as closed at once, before the loop has run; the end of the stream comes
  // later through the loop.
  EXPECT_FALSE(ws->isOpen());
  ASSERT_TRUE(loop.runUntil([&] { return e.done; }));
  EXPECT_EQ(e.error, nullptr);
}

TEST_F(BeastWebSocketTest, AnAbnormalCloseOrADropEndsWithAnError) {
  for (const std::string command : {"close:4000", "drop"}) {
    SCOPED_TRACE(command);
    EchoServer server;
    BeastWebSocketConnector connector;
    auto future = connector.connect({.url = server.url("/")});
    ASSERT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    auto ws = future.get();
    Events e;
    auto sub = record(*ws, e);
    ws->send(command);
    ASSERT_TRUE(loop.runUntil([&] { return e.done; }));
    ASSERT_NE(e.error, nullptr);
    try {
      std::rethrow_exception(e.error);
    } catch (const WebSocketClosed& closed) {
      // 1006 is the code WebSocket reserves for a connection lost without a close frame. The other
      // case must hand on the server's own code, 4000.
      EXPECT_EQ(closed.code(), command == "drop" ? 1006 : 4000);
    }
  }
}

TEST_F(BeastWebSocketTest, ARefusedConnectionFailsTheConnect) {
  unsigned short port = 0;
  {
    // The acceptor closes with this block, which leaves a port that nobody listens on.
    boost::asio::io_context ioc;
    tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    port = a.local_endpoint().port();
  }
  BeastWebSocketConnector connector;
  auto future = connector.connect({.url = "ws://127.0.0.1:" + std::to_string(port) + "/?apikey=secret"});
  ASSERT_TRUE(loop.runUntil([&] { return future.isDone(); }));
  try {
    future.get();
    FAIL() << "expected a failure";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::connection);
    EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("secret")));
  }
  // Another scheme must fail straight away: the error is checked without running the loop.
  auto notWebSocket = connector.connect({.url = "http://127.0.0.1/"});
  EXPECT_TRUE(notWebSocket.hasError());
  notWebSocket.ignore();
}

TEST_F(BeastWebSocketTest, AnOpenSocketEndsWithAnErrorWhenTheConnectorGoes) {
  EchoServer server;
  // Held by pointer so that the test can destroy it while the socket is still in use.
  auto connector = std::make_unique<BeastWebSocketConnector>();
  auto future = connector->connect({.url = server.url("/")});
  ASSERT_TRUE(loop.runUntil([&] { return future.isDone(); }));
  auto ws = future.get();
  Events e;
  auto sub = record(*ws, e);
  connector.reset();
  loop.runUntilIdle();
  EXPECT_TRUE(e.done);
  EXPECT_NE(e.error, nullptr);
  EXPECT_FALSE(ws->isOpen());
  ws->send("ignored");  // harmless after the connector is gone
}

}  // namespace
}  // namespace platform
