/*
 * Declares the connection that carries one WebSocket over plain TCP or TLS, plus the state its
 * connector shares between connections. A connection resolves, connects and shakes hands, then
 * reads continuously while writes drain from a queue. Each step is an asynchronous operation whose
 * handler holds a shared_ptr to the connection, so it lives as long as an operation is pending.
 * Results go to the loop through the notify functions, which take the owner weakly. The flags and
 * the queue have no lock, so whatever touches them must run on the I/O thread.
 */
#pragma once

// Private to the Beast connector's sources: the I/O side of one WebSocket
// connection. Beast's operations over TLS take long to instantiate (one unit
// holding them all took 45 s to compile), so the members that start them are
// declared here, defined in beast_connection_open.hpp and beast_connection_io.hpp,
// and instantiated in units of a few each (beast_connection_*.cpp).

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/http/beast_web_socket_connector.hpp"
#include "platform/http/http_error.hpp"
#include "platform/http/url.hpp"
#include "platform/http/web_socket.hpp"
#include "toolkit/async/event_loop.hpp"

namespace platform {

namespace beast_detail {
class BeastWebSocket;
}  // namespace beast_detail

struct BeastWebSocketConnector::Impl {
  Impl();
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Declared first so that it is destroyed last: the work guard below refers to it.
  boost::asio::io_context ioc;
  // Keeps run() from returning while no operation is pending, as between two connections.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  // Made at the first wss connection (loading the system's certificates takes a while).
  std::optional<boost::asio::ssl::context> tls;
  // A std::thread that is still joinable when destroyed ends the program, so ~Impl must have dealt
  // with it before the members go.
  std::thread thread;
  // Weak, so this list keeps no socket alive; an entry may have expired and must be locked before
  // use.
  std::vector<std::weak_ptr<beast_detail::BeastWebSocket>> sockets;  // loop thread only

  // Called from makeStream for secure connections only, so plain ones never pay for loading
  // certificates.
  boost::asio::ssl::context& tlsContext();
};

namespace beast_detail {

// The I/O side of one connection, driven on the connector's thread.
class ConnectionBase {
 public:
  virtual ~ConnectionBase() = default;
  // Needs the object to be owned by a shared_ptr already, because it calls shared_from_this(); it
  // can't be called from a constructor.
  virtual void start() = 0;
  virtual void write(std::string text) = 0;
  virtual void close(int code, std::string reason) = 0;
};

// The loop side's answers, posted from the I/O thread.
void notifyOpened(const std::weak_ptr<BeastWebSocket>& owner);
void notifyReceived(const std::weak_ptr<BeastWebSocket>& owner, std::string text);
// A null error means an orderly end: a normal close by the peer, or one this side asked for.
// Posted at most once per connection.
void notifyEnded(const std::weak_ptr<BeastWebSocket>& owner, std::exception_ptr error);

// Returns the base type, so callers need neither Connection's member definitions nor the choice of
// Secure.
std::shared_ptr<ConnectionBase> makeConnection(BeastWebSocketConnector::Impl& impl, Url url, WebSocketRequest request,
                                               tk::EventLoop& loop, std::weak_ptr<BeastWebSocket> owner);

// Secure picks the layer under the WebSocket stream: ssl_stream over tcp_stream when true, the
// bare tcp_stream when false. Timeouts and closing go to the lowest layer, which is the tcp_stream
// in both cases.
template <bool Secure>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Secure>> {
  using Lowest = boost::beast::tcp_stream;
  using Next = std::conditional_t<Secure, boost::beast::ssl_stream<Lowest>, Lowest>;

 public:
  Connection(BeastWebSocketConnector::Impl& impl, Url url, WebSocketRequest request, tk::EventLoop& loop,
             std::weak_ptr<BeastWebSocket> owner);

  void start() override;
  void write(std::string text) override;
  void close(int code, std::string reason) override;

 private:
  static boost::beast::websocket::stream<Next> makeStream(BeastWebSocketConnector::Impl& impl);

  std::string where() const { return "WebSocket " + _url.redacted(); }

  // Builds messages such as "WebSocket <url>: connect: <system text>" and ends the connection with
  // them, so callers return straight after.
  void fail(HttpError::Kind kind, const std::string& what, const boost::system::error_code& ec) {
    end(std::make_exception_ptr(HttpError(kind, where() + ": " + what + ": " + ec.message())));
  }

  void onResolve(boost::system::error_code ec, boost::asio::ip::tcp::resolver::results_type results);
  void onConnect(boost::system::error_code ec);
  void handshake();
  void read();
  void onRead(boost::system::error_code ec);
  void writeNext();
  void sendClose();

  // The single way out for every outcome. The first call wins; later ones, such as a handler
  // failing after the connection has ended, do nothing. The keep-alive moves into the posted task,
  // so it is held until the loop has run the notification.
  void end(std::exception_ptr error) {
    if (_ended) return;
    _ended = true;
    _loop->postFromAnyThread([owner = _owner, error, keep = std::move(_keepAlive)]() mutable {
      notifyEnded(owner, error);
    });
    // A moved-from optional still holds a value, so it is emptied explicitly.
    _keepAlive.reset();
  }

  boost::beast::websocket::stream<Next> _ws;
  boost::asio::ip::tcp::resolver _resolver;
  Url _url;
  WebSocketRequest _request;
  tk::EventLoop* _loop;
  // Taken in the constructor and given up in end().
  std::optional<tk::EventLoop::KeepAlive> _keepAlive;
  std::weak_ptr<BeastWebSocket> _owner;
  // Holds the message being read; emptied after each one is handed on.
  boost::beast::flat_buffer _buffer;
  // The front text is the one being written and must stay in place until its write completes.
  // Appending to a deque doesn't move existing elements.
  std::deque<std::string> _outbox;
  boost::beast::websocket::close_reason _closeReason{boost::beast::websocket::close_code::normal};
  // Set once the WebSocket handshake succeeds and not cleared afterwards; write() drops texts
  // before that.
  bool _open = false;
  bool _writing = false;
  // Set by close(): no new texts are accepted, and a read that then fails counts as an orderly
  // end.
  bool _closing = false;
  // Set when the close frame is started, which may be later than _closing if texts were still
  // queued.
  bool _closeSent = false;
  bool _ended = false;
};

// Instantiated in beast_connection_plain_*.cpp (false) and beast_connection_tls_*.cpp (true).
#define QUORVEL_BEAST_CONNECTION_CONNECT(prefix, secure)                                                       \
  prefix Connection<secure>::Connection(BeastWebSocketConnector::Impl&, Url, WebSocketRequest, tk::EventLoop&, \
                                        std::weak_ptr<BeastWebSocket>);                                        \
  prefix void Connection<secure>::start();                                                                     \
  prefix void Connection<secure>::onResolve(boost::system::error_code,                                         \
                                            boost::asio::ip::tcp::resolver::results_type);                     \
  prefix void Connection<secure>::onConnect(boost::system::error_code);
// The groups follow the split into units. A member called from another group's unit has to be
// listed in its macro, as handshake() calls read(); makeStream() is used only by the constructor,
// so it needs no entry.
#define QUORVEL_BEAST_CONNECTION_HANDSHAKE(prefix, secure) prefix void Connection<secure>::handshake();
#define QUORVEL_BEAST_CONNECTION_READ(prefix, secure)                                                          \
  prefix void Connection<secure>::read();                                                                      \
  prefix void Connection<secure>::onRead(boost::system::error_code);
#define QUORVEL_BEAST_CONNECTION_WRITE(prefix, secure)                                                         \
  prefix void Connection<secure>::write(std::string);                                                          \
  prefix void Connection<secure>::writeNext();
#define QUORVEL_BEAST_CONNECTION_CLOSE(prefix, secure)                                                         \
  prefix void Connection<secure>::close(int, std::string);                                                     \
  prefix void Connection<secure>::sendClose();

// With `extern template` as prefix, units that include this header don't instantiate the members
// themselves; each must be instantiated in exactly one unit, by the same macro with `template` as
// prefix.
QUORVEL_BEAST_CONNECTION_CONNECT(extern template, false)
QUORVEL_BEAST_CONNECTION_HANDSHAKE(extern template, false)
QUORVEL_BEAST_CONNECTION_READ(extern template, false)
QUORVEL_BEAST_CONNECTION_WRITE(extern template, false)
QUORVEL_BEAST_CONNECTION_CLOSE(extern template, false)
QUORVEL_BEAST_CONNECTION_CONNECT(extern template, true)
QUORVEL_BEAST_CONNECTION_HANDSHAKE(extern template, true)
QUORVEL_BEAST_CONNECTION_READ(extern template, true)
QUORVEL_BEAST_CONNECTION_WRITE(extern template, true)
QUORVEL_BEAST_CONNECTION_CLOSE(extern template, true)

}  // namespace beast_detail
}  // namespace platform
