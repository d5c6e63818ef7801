#include "devbackend/server.hpp"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <csignal>
#include <deque>
#include <algorithm>
#include <optional>

#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class Session : public std::enable_shared_from_this<Session> {
 public:
  virtual ~Session() = default;
  virtual void close() = 0;
};

namespace {

constexpr std::size_t kMaxQueuedFrames = 4096;

class WebSocketSession final : public Session {
 public:
  WebSocketSession(tcp::socket socket, Server& server) : _ws(std::move(socket)), _server(server) {}

  ~WebSocketSession() override {
    if (_hubId != 0) _server.backend().realtime().disconnect(_hubId);
  }

  void start(http::request<http::string_body> request) {
    _server.track(shared_from_this());
    beast::get_lowest_layer(_ws).expires_never();
    _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    _ws.read_message_max(1024 * 1024);
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
    _ws.async_accept(request, [self](beast::error_code ec) {
      if (ec) return;
      std::weak_ptr<WebSocketSession> weak = self;
      self->_hubId = self->_server.backend().realtime().connect([weak](std::string text) {
        if (auto session = weak.lock()) session->send(std::move(text));
      });
      self->read();
    });
  }

  void close() override {
    beast::error_code ignored;
    beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(_ws).close();
  }

 private:
  void read() {
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
    _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->finish();
      const std::string text = beast::buffers_to_string(self->_buffer.data());
      self->_buffer.consume(self->_buffer.size());
      try {
        self->_server.backend().realtime().receive(self->_hubId, text);
      } catch (const std::exception& error) {
        // A message of unexpected shape is dropped; the connection stays.
        tk::Log::console("[realtime] message dropped: {}", error.what());
      }
      self->read();
    });
  }

  void send(std::string text) {
    if (_hubId == 0) return;
    if (_queue.size() >= kMaxQueuedFrames) {
      // A client that stops reading is dropped rather than buffered without end.
      finish();
      close();
      return;
    }
    _queue.push_back(std::move(text));
    if (!_writing) write();
  }

  void write() {
    _writing = true;
    _ws.text(true);
    auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
    _ws.async_write(asio::buffer(_queue.front()), [self](beast::error_code ec, std::size_t) {
      self->_queue.pop_front();
      if (ec) {
        self->_writing = false;
        return self->finish();
      }
      if (self->_queue.empty()) self->_writing = false;
      else self->write();
    });
  }

  void finish() {
    if (_hubId != 0) _server.backend().realtime().disconnect(_hubId);
    _hubId = 0;
    _queue.clear();
  }

  websocket::stream<beast::tcp_stream> _ws;
  Server& _server;
  beast::flat_buffer _buffer;
  std::deque<std::string> _queue;
  bool _writing = false;
  std::uint64_t _hubId = 0;
};

class HttpSession final : public Session {
 public:
  HttpSession(tcp::socket socket, Server& server) : _stream(std::move(socket)), _server(server) {
    beast::error_code ec;
    const auto endpoint = _stream.socket().remote_endpoint(ec);
    if (!ec) _remote = endpoint.address().to_string();
  }

  void start() {
    _server.track(shared_from_this());
    read();
  }

  void close() override {
    beast::error_code ignored;
    _stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    _stream.close();
  }

 private:
  void read() {
    _parser.emplace();
    _parser->header_limit(32 * 1024);
    // The real limit depends on the path, known only once the header is in.
    _parser->body_limit(std::max(_server.backend().bodyLimit("/storage/"), _server.backend().bodyLimit("/")));
    _stream.expires_after(std::chrono::seconds(60));
    auto self = std::static_pointer_cast<HttpSession>(shared_from_this());
    http::async_read_header(_stream, _buffer, *_parser, [self](beast::error_code ec, std::size_t) {
      self->onHeader(ec);
    });
  }

  void onHeader(beast::error_code ec) {
    if (ec == http::error::body_limit) return reply(tooLarge(), false);
    if (ec) return;
    auto& message = _parser->get();
    const std::string target{message.target()};
    const std::string path = target.substr(0, target.find('?'));
    if (websocket::is_upgrade(message)) {
      if (path != "/realtime/v1/websocket") return reply(HttpResponse::json(404, {{"message", "no Route matched with those values"}}), false);
      const auto query = parseQueryString(target.find('?') == std::string::npos ? std::string_view{}
                                                                               : std::string_view{target}.substr(target.find('?') + 1));
      std::string_view key;
      for (const auto& [name, value] : query) {
        if (name == "apikey") key = value;
      }
      if (!_server.backend().auth().apiKeyMatches(key)) {
        return reply(HttpResponse::json(401, {{"message", "Invalid API key"}}), false);
      }
      _stream.expires_never();
      auto session = std::make_shared<WebSocketSession>(_stream.release_socket(), _server);
      session->start(_parser->release());
      if (_server.logRequests()) tk::Log::console("[http] GET {} 101 websocket", path);
      return;
    }
    const auto limit = _server.backend().bodyLimit(path);
    if (const auto length = _parser->content_length(); length && *length > limit) return reply(tooLarge(), false);
    _parser->body_limit(limit);
    auto self = std::static_pointer_cast<HttpSession>(shared_from_this());
    http::async_read(_stream, _buffer, *_parser, [self](beast::error_code readError, std::size_t) {
      self->onRead(readError);
    });
  }

  void onRead(beast::error_code ec) {
    if (ec == http::error::body_limit) return reply(tooLarge(), false);
    if (ec) return;
    auto message = _parser->release();
    _started = std::chrono::steady_clock::now();
    HttpRequest request;
    request.method = std::string{message.method_string()};
    const std::string target{message.target()};
    const auto question = target.find('?');
    auto path = percentDecode(std::string_view{target}.substr(0, question), false);
    if (!path || path->find('\0') != std::string::npos) {
      return reply(HttpResponse::json(400, {{"message", "malformed path"}}), false);
    }
    request.path = std::move(*path);
    if (question != std::string::npos) request.query = parseQueryString(std::string_view{target}.substr(question + 1));
    for (const auto& field : message) {
      request.headers.emplace_back(std::string{field.name_string()}, std::string{field.value()});
    }
    request.body = std::move(message.body());
    request.remoteAddress = _remote;
    _method = request.method;
    _path = request.path;
    const bool keepAlive = message.keep_alive();
    auto self = std::static_pointer_cast<HttpSession>(shared_from_this());
    _server.backend().route(request, [self, keepAlive](HttpResponse response) { self->reply(std::move(response), keepAlive); });
  }

  static HttpResponse tooLarge() {
    return HttpResponse::json(413, {{"statusCode", "413"},
                                    {"error", "Payload too large"},
                                    {"message", "The request body exceeds the allowed size"}});
  }

  void reply(HttpResponse response, bool keepAlive) {
    auto out = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), 11);
    out->set(http::field::server, "quorvel-devbackend");
    for (const auto& [name, value] : response.headers) out->insert(name, value);
    out->keep_alive(keepAlive);
    out->body() = std::move(response.body);
    out->prepare_payload();
    if (_method == "HEAD") out->body().clear();
    if (_server.logRequests()) {
      // Paths only: query strings can carry tokens and keys.
      const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _started).count();
      tk::Log::console("[http] {} {} {} {}B {:.1f}ms", _method.empty() ? "-" : _method, _path.empty() ? "-" : _path,
                       response.status, out->body().size(), elapsed);
    }
    auto self = std::static_pointer_cast<HttpSession>(shared_from_this());
    http::async_write(_stream, *out, [self, out, keepAlive](beast::error_code ec, std::size_t) {
      if (ec || !keepAlive) {
        beast::error_code ignored;
        self->_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      self->read();
    });
  }

  beast::tcp_stream _stream;
  Server& _server;
  beast::flat_buffer _buffer;
  std::optional<http::request_parser<http::string_body>> _parser;
  std::string _remote;
  std::string _method;
  std::string _path;
  std::chrono::steady_clock::time_point _started{};
};

}  // namespace

Server::Server(ServerSettings settings, BackendSettings backendSettings, const tk::Clock& clock)
    : _settings(std::move(settings)), _acceptor(_io), _signals(_io) {
  _backend = std::make_unique<Backend>(std::move(backendSettings), clock, _io.get_executor());
}

Server::~Server() {
  _backend->stopWorkers();
  _sessions.clear();
}

std::uint16_t Server::listen() {
  const tcp::endpoint endpoint{asio::ip::make_address(_settings.address), _settings.port};
  _acceptor.open(endpoint.protocol());
  _acceptor.set_option(asio::socket_base::reuse_address(true));
  _acceptor.bind(endpoint);
  _acceptor.listen(asio::socket_base::max_listen_connections);
  accept();
  return _acceptor.local_endpoint().port();
}

void Server::accept() {
  _acceptor.async_accept(_io, [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (!_stopping && ec != asio::error::operation_aborted) accept();
      return;
    }
    std::make_shared<HttpSession>(std::move(socket), *this)->start();
    accept();
  });
}

void Server::track(const std::shared_ptr<Session>& session) {
  for (auto it = _sessions.begin(); it != _sessions.end();) {
    if (it->expired()) it = _sessions.erase(it);
    else ++it;
  }
  _sessions.insert(session);
}

void Server::run() {
  if (_settings.handleSignals) {
    _signals.add(SIGINT);
    _signals.add(SIGTERM);
    _signals.async_wait([this](beast::error_code ec, int) {
      if (!ec) {
        tk::Log::console("stopping");
        shutdown();
      }
    });
  }
  // A handler that throws must not take the whole server down.
  while (true) {
    try {
      _io.run();
      return;
    } catch (const std::exception& error) {
      tk::Log::console("[server] handler failed: {}", error.what());
    }
  }
}

void Server::stop() {
  asio::post(_io, [this] { shutdown(); });
}

void Server::shutdown() {
  if (_stopping) return;
  _stopping = true;
  beast::error_code ignored;
  _acceptor.close(ignored);
  _signals.cancel(ignored);
  for (const auto& weak : _sessions) {
    if (auto session = weak.lock()) session->close();
  }
  _sessions.clear();
}

}  // namespace devbackend
