/*
 * Opens WebSockets on an I/O thread of its own and hands them to the caller on an event loop. Each
 * connect() makes two halves: a loop-side socket that keeps the state, and a connection started on
 * the I/O thread. Both reach the other weakly: sends and closes are posted to the I/O context, and
 * the notify functions bring opening, text and the end back to the socket. The socket's state only
 * moves forward, and closed is final.
 */
#include "platform/http/beast_web_socket_connector.hpp"

#include <boost/asio/post.hpp>

#include "platform/http/detail/beast_connection.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/stream_controller.hpp"

namespace platform {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;

// Without the work guard run() would return at once, as nothing is queued yet, and the thread
// would end before the first connection.
BeastWebSocketConnector::Impl::Impl() : work(net::make_work_guard(ioc)) {
  thread = std::thread([this] { ioc.run(); });
}

// stop() makes run() return without waiting for operations still pending; the join then ensures
// that no handler is running when the members go.
BeastWebSocketConnector::Impl::~Impl() {
  work.reset();
  ioc.stop();
  if (thread.joinable()) thread.join();
}

// Made on the first call and kept, so the system's certificates are loaded once for the
// connections that share it.
ssl::context& BeastWebSocketConnector::Impl::tlsContext() {
  if (!tls) {
    tls.emplace(ssl::context::tls_client);
    tls->set_default_verify_paths();
    tls->set_verify_mode(ssl::verify_peer);
  }
  return *tls;
}

namespace beast_detail {

// The loop side of one connection: what the user holds.
class BeastWebSocket final : public WebSocket, public std::enable_shared_from_this<BeastWebSocket> {
 public:
  BeastWebSocket(std::weak_ptr<BeastWebSocketConnector::Impl> impl, tk::Completer<std::shared_ptr<WebSocket>> c)
      : _impl(std::move(impl)), _connecting(std::move(c)) {}
  // Dropping an open socket closes it normally, with code 1000. In the closing state a close has
  // already been posted.
  ~BeastWebSocket() override {
    if (_state == State::open) postClose(1000, {});
  }

  tk::Stream<std::string> messages() const override { return _messages.stream(); }

  void send(std::string text) override {
    if (_state != State::open) return;
    auto impl = _impl.lock();
    if (!impl) return;
    net::post(impl->ioc, [weak = _connection, text = std::move(text)]() mutable {
      if (auto c = weak.lock()) c->write(std::move(text));
    });
  }

  // A close while connecting leaves the state alone, so that ended() still finds a pending connect
  // to fail. Once closing or closed, further calls do nothing.
  void close(int code, std::string reason) override {
    if (_state == State::open) {
      _state = State::closing;
      postClose(code, std::move(reason));
    } else if (_state == State::connecting) {
      postClose(code, std::move(reason));
    }
  }

  bool isOpen() const override { return _state == State::open; }

  // The socket holds itself from here until opened() or ended() takes the reference out again.
  void setConnection(std::weak_ptr<ConnectionBase> c, std::shared_ptr<BeastWebSocket> self) {
    _connection = std::move(c);
    _selfWhileConnecting = std::move(self);
  }

  void opened() {
    if (_state != State::connecting) return;
    _state = State::open;
    // The self reference and the completer become locals first, so the socket stays alive through
    // complete() and the completer can't be used twice.
    auto self = std::move(_selfWhileConnecting);
    auto completer = std::move(*_connecting);
    _connecting.reset();
    completer.complete(self);
  }

  void received(std::string text) {
    // Text that arrives after close() but before the connection has ended is still delivered.
    if (_state == State::closed) return;
    _messages.add(std::move(text));
  }

  // The connection ended: `error` is empty for a normal close.
  void ended(std::exception_ptr error) {
    // The connection and the connector's destructor can both report an end; the first one counts.
    if (_state == State::closed) return;
    const bool wasConnecting = _state == State::connecting;
    _state = State::closed;
    auto self = std::move(_selfWhileConnecting);
    if (wasConnecting) {
      auto completer = std::move(*_connecting);
      _connecting.reset();
      // A connect must fail with something, so a normal close before opening is turned into a
      // connection error.
      completer.completeError(error ? error : std::make_exception_ptr(HttpError(HttpError::Kind::connection,
                                                                                 "WebSocket closed while opening")));
      return;
    }
    if (error) _messages.addError(error);
    _messages.close();
  }

 private:
  enum class State { connecting, open, closing, closed };

  void postClose(int code, std::string reason) {
    auto impl = _impl.lock();
    if (!impl) return;
    net::post(impl->ioc, [weak = _connection, code, reason = std::move(reason)]() mutable {
      if (auto c = weak.lock()) c->close(code, std::move(reason));
    });
  }

  std::weak_ptr<BeastWebSocketConnector::Impl> _impl;
  std::weak_ptr<ConnectionBase> _connection;
  // Holds a completer only in the connecting state.
  std::optional<tk::Completer<std::shared_ptr<WebSocket>>> _connecting;
  std::shared_ptr<BeastWebSocket> _selfWhileConnecting;  // nobody else holds it before it opens
  tk::StreamController<std::string> _messages;
  State _state = State::connecting;
};

void notifyOpened(const std::weak_ptr<BeastWebSocket>& owner) {
  if (auto s = owner.lock()) s->opened();
}

void notifyReceived(const std::weak_ptr<BeastWebSocket>& owner, std::string text) {
  if (auto s = owner.lock()) s->received(std::move(text));
}

void notifyEnded(const std::weak_ptr<BeastWebSocket>& owner, std::exception_ptr error) {
  if (auto s = owner.lock()) s->ended(error);
}

}  // namespace beast_detail

using beast_detail::BeastWebSocket;

BeastWebSocketConnector::BeastWebSocketConnector() : _impl(std::make_shared<Impl>()) {}

BeastWebSocketConnector::~BeastWebSocketConnector() {
  // Taken out first because the list goes with the implementation.
  auto sockets = std::move(_impl->sockets);
  _impl.reset();  // stops and joins the I/O thread; nothing more is posted after this
  for (auto& weak : sockets) {
    if (auto s = weak.lock()) {
      s->ended(std::make_exception_ptr(HttpError(HttpError::Kind::cancelled, "WebSocket client closed")));
    }
  }
}

tk::Future<std::shared_ptr<WebSocket>> BeastWebSocketConnector::connect(WebSocketRequest request) {
  auto url = Url::parse(request.url);
  if (!url || (url->scheme != "ws" && url->scheme != "wss")) {
    return tk::Future<std::shared_ptr<WebSocket>>::error(HttpError(
        HttpError::Kind::invalidRequest, "invalid WebSocket address: " + (url ? url->redacted() : url.error())));
  }
  auto& loop = tk::EventLoop::current();
  tk::Completer<std::shared_ptr<WebSocket>> completer;
  auto future = completer.future();
  auto socket = std::make_shared<BeastWebSocket>(_impl, std::move(completer));
  // Sockets that are gone are swept out at each connect, so the list doesn't grow with every one
  // ever opened.
  std::erase_if(_impl->sockets, [](const auto& w) { return w.expired(); });
  _impl->sockets.push_back(socket);
  // The I/O thread owns the connection (through its pending operations); the
  // socket only reaches it weakly.
  auto connection = beast_detail::makeConnection(*_impl, std::move(*url), std::move(request), loop, socket);
  // Must come before start() is posted: once this function returns, the socket's hold on itself is
  // what keeps it alive for the connection's first report.
  socket->setConnection(connection, socket);
  net::post(_impl->ioc, [c = std::move(connection)] { c->start(); });
  return future;
}

}  // namespace platform
