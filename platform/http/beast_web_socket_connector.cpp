#include "platform/http/beast_web_socket_connector.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/http/http_error.hpp"
#include "platform/http/url.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/stream_controller.hpp"

namespace platform {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

namespace {

// The I/O side of one connection, driven on the connector's thread.
class ConnectionBase {
 public:
  virtual ~ConnectionBase() = default;
  virtual void write(std::string text) = 0;
  virtual void close(int code, std::string reason) = 0;
};

class BeastWebSocket;

}  // namespace

struct BeastWebSocketConnector::Impl {
  Impl() : work(net::make_work_guard(ioc)) {
    thread = std::thread([this] { ioc.run(); });
  }
  ~Impl() {
    work.reset();
    ioc.stop();
    if (thread.joinable()) thread.join();
  }
  net::io_context ioc;
  net::executor_work_guard<net::io_context::executor_type> work;
  // Made at the first wss connection (loading the system's certificates takes a while).
  std::optional<ssl::context> tls;
  std::thread thread;

  ssl::context& tlsContext() {
    if (!tls) {
      tls.emplace(ssl::context::tls_client);
      tls->set_default_verify_paths();
      tls->set_verify_mode(ssl::verify_peer);
    }
    return *tls;
  }
  std::vector<std::weak_ptr<BeastWebSocket>> sockets;  // loop thread only
};

namespace {

// The loop side of one connection: what the user holds.
class BeastWebSocket final : public WebSocket, public std::enable_shared_from_this<BeastWebSocket> {
 public:
  BeastWebSocket(std::weak_ptr<BeastWebSocketConnector::Impl> impl, tk::Completer<std::shared_ptr<WebSocket>> c)
      : _impl(std::move(impl)), _connecting(std::move(c)) {}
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

  void close(int code, std::string reason) override {
    if (_state == State::open) {
      _state = State::closing;
      postClose(code, std::move(reason));
    } else if (_state == State::connecting) {
      postClose(code, std::move(reason));
    }
  }

  bool isOpen() const override { return _state == State::open; }

  void setConnection(std::weak_ptr<ConnectionBase> c, std::shared_ptr<BeastWebSocket> self) {
    _connection = std::move(c);
    _selfWhileConnecting = std::move(self);
  }

  void opened() {
    if (_state != State::connecting) return;
    _state = State::open;
    auto self = std::move(_selfWhileConnecting);
    auto completer = std::move(*_connecting);
    _connecting.reset();
    completer.complete(self);
  }

  void received(std::string text) {
    if (_state == State::closed) return;
    _messages.add(std::move(text));
  }

  // The connection ended: `error` is empty for a normal close.
  void ended(std::exception_ptr error) {
    if (_state == State::closed) return;
    const bool wasConnecting = _state == State::connecting;
    _state = State::closed;
    auto self = std::move(_selfWhileConnecting);
    if (wasConnecting) {
      auto completer = std::move(*_connecting);
      _connecting.reset();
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
  std::optional<tk::Completer<std::shared_ptr<WebSocket>>> _connecting;
  std::shared_ptr<BeastWebSocket> _selfWhileConnecting;  // nobody else holds it before it opens
  tk::StreamController<std::string> _messages;
  State _state = State::connecting;
};

template <bool Secure>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Secure>> {
  using Lowest = beast::tcp_stream;
  using Next = std::conditional_t<Secure, beast::ssl_stream<Lowest>, Lowest>;

 public:
  Connection(BeastWebSocketConnector::Impl& impl, Url url, WebSocketRequest request, tk::EventLoop& loop,
             std::weak_ptr<BeastWebSocket> owner)
      : _ws(makeStream(impl)),
        _resolver(impl.ioc),
        _url(std::move(url)),
        _request(std::move(request)),
        _loop(&loop),
        _keepAlive(std::in_place, loop),
        _owner(std::move(owner)) {}

  void start() {
    _resolver.async_resolve(_url.host, _url.port,
                            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                              self->onResolve(ec, std::move(r));
                            });
  }

  void write(std::string text) override {
    if (!_open || _closing) return;
    _outbox.push_back(std::move(text));
    if (!_writing) writeNext();
  }

  void close(int code, std::string reason) override {
    if (_ended) return;
    if (!_open) {
      // Still connecting: give up.
      _closing = true;
      beast::get_lowest_layer(_ws).close();
      return;
    }
    if (_closing) return;
    _closing = true;
    _closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
    if (!_writing) sendClose();
  }

 private:
  static websocket::stream<Next> makeStream(BeastWebSocketConnector::Impl& impl) {
    if constexpr (Secure) {
      return websocket::stream<Next>(impl.ioc, impl.tlsContext());
    } else {
      return websocket::stream<Next>(impl.ioc);
    }
  }

  std::string where() const { return "WebSocket " + _url.redacted(); }

  void fail(HttpError::Kind kind, const std::string& what, const beast::error_code& ec) {
    end(std::make_exception_ptr(HttpError(kind, where() + ": " + what + ": " + ec.message())));
  }

  void onResolve(beast::error_code ec, tcp::resolver::results_type results) {
    if (ec) return fail(HttpError::Kind::connection, "resolve", ec);
    if (_closing) return end(std::make_exception_ptr(HttpError(HttpError::Kind::cancelled, where() + ": closed")));
    beast::get_lowest_layer(_ws).expires_after(_request.timeout);
    beast::get_lowest_layer(_ws).async_connect(
        results, [self = this->shared_from_this()](beast::error_code e, const tcp::endpoint&) { self->onConnect(e); });
  }

  void onConnect(beast::error_code ec) {
    if (ec) {
      const auto kind = ec == beast::error::timeout ? HttpError::Kind::timeout : HttpError::Kind::connection;
      return fail(kind, "connect", ec);
    }
    if constexpr (Secure) {
      auto& tlsStream = _ws.next_layer();
      if (!SSL_set_tlsext_host_name(tlsStream.native_handle(), _url.host.c_str())) {
        return fail(HttpError::Kind::tls, "server name",
                    beast::error_code(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category()));
      }
      tlsStream.set_verify_callback(ssl::host_name_verification(_url.host));
      tlsStream.async_handshake(ssl::stream_base::client,
                                [self = this->shared_from_this()](beast::error_code e) {
                                  if (e) return self->fail(HttpError::Kind::tls, "TLS handshake", e);
                                  self->handshake();
                                });
    } else {
      handshake();
    }
  }

  void handshake() {
    beast::get_lowest_layer(_ws).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = _request.timeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    _ws.set_option(timeouts);
    _ws.set_option(websocket::stream_base::decorator([headers = _request.headers](websocket::request_type& req) {
      for (const auto& [name, value] : headers) req.set(name, value);
    }));
    const bool defaultPort = (_url.port == (Secure ? "443" : "80"));
    const bool v6 = _url.host.find(':') != std::string::npos;
    std::string host = v6 ? "[" + _url.host + "]" : _url.host;
    if (!defaultPort) host += ":" + _url.port;
    _ws.async_handshake(host, _url.target(), [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) {
        const auto kind = ec == beast::error::timeout ? HttpError::Kind::timeout : HttpError::Kind::protocol;
        return self->fail(kind, "handshake", ec);
      }
      self->_open = true;
      self->postToOwner([](BeastWebSocket& s) { s.opened(); });
      if (self->_closing) {
        self->sendClose();
        return;
      }
      self->read();
    });
  }

  void read() {
    _ws.async_read(_buffer, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->onRead(ec);
    });
  }

  void onRead(beast::error_code ec) {
    if (ec == websocket::error::closed) {
      const auto& reason = _ws.reason();
      if (reason.code == websocket::close_code::normal || reason.code == websocket::close_code::going_away ||
          _closing) {
        return end(nullptr);
      }
      return end(std::make_exception_ptr(WebSocketClosed(reason.code, std::string(reason.reason.c_str()))));
    }
    if (ec) {
      if (_closing) return end(nullptr);
      return end(std::make_exception_ptr(WebSocketClosed(1006, ec.message())));
    }
    postToOwner([text = beast::buffers_to_string(_buffer.data())](BeastWebSocket& s) mutable {
      s.received(std::move(text));
    });
    _buffer.consume(_buffer.size());
    read();
  }

  void writeNext() {
    _writing = true;
    _ws.text(true);
    _ws.async_write(net::buffer(_outbox.front()), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->_outbox.pop_front();
      self->_writing = false;
      if (ec) return;  // the read side sees the failure and ends the connection
      if (!self->_outbox.empty() && !self->_closeSent) {
        self->writeNext();
      } else if (self->_closing && !self->_closeSent) {
        self->sendClose();
      }
    });
  }

  void sendClose() {
    if (_closeSent) return;
    _closeSent = true;
    _ws.async_close(_closeReason, [self = this->shared_from_this()](beast::error_code) {
      // The pending read completes with `closed` once the peer answers.
    });
  }

  template <class F>
  void postToOwner(F fn) {
    _loop->postFromAnyThread([owner = _owner, fn = std::move(fn)]() mutable {
      if (auto s = owner.lock()) fn(*s);
    });
  }

  void end(std::exception_ptr error) {
    if (_ended) return;
    _ended = true;
    _loop->postFromAnyThread([owner = _owner, error, keep = std::move(_keepAlive)]() mutable {
      if (auto s = owner.lock()) s->ended(error);
    });
    _keepAlive.reset();
  }

  websocket::stream<Next> _ws;
  tcp::resolver _resolver;
  Url _url;
  WebSocketRequest _request;
  tk::EventLoop* _loop;
  std::optional<tk::EventLoop::KeepAlive> _keepAlive;
  std::weak_ptr<BeastWebSocket> _owner;
  beast::flat_buffer _buffer;
  std::deque<std::string> _outbox;
  websocket::close_reason _closeReason{websocket::close_code::normal};
  bool _open = false;
  bool _writing = false;
  bool _closing = false;
  bool _closeSent = false;
  bool _ended = false;
};

}  // namespace

BeastWebSocketConnector::BeastWebSocketConnector() : _impl(std::make_shared<Impl>()) {}

BeastWebSocketConnector::~BeastWebSocketConnector() {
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
  std::erase_if(_impl->sockets, [](const auto& w) { return w.expired(); });
  _impl->sockets.push_back(socket);
  // The I/O thread owns the connection (through its pending operations); the
  // socket only reaches it weakly.
  auto launch = [&](auto c) {
    socket->setConnection(std::weak_ptr<ConnectionBase>(c), socket);
    net::post(_impl->ioc, [c = std::move(c)] { c->start(); });
  };
  if (url->isSecure()) {
    launch(std::make_shared<Connection<true>>(*_impl, std::move(*url), std::move(request), loop, socket));
  } else {
    launch(std::make_shared<Connection<false>>(*_impl, std::move(*url), std::move(request), loop, socket));
  }
  return future;
}

}  // namespace platform
