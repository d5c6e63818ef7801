/*
 * Serves the page's files over HTTP and its messages over WebSocket, on the loopback address and
 * one thread of its own. An accepted connection becomes an HttpSession, which answers requests
 * through Server::serve() until it closes or asks for an upgrade; refuseUpgrade() then checks it
 * and startSocket() hands the TCP socket to a PageSocket. That socket reports back through the hub
 * methods, which keep the socket map and call the owner's callbacks. The map has no lock, so calls
 * from other threads, such as send() and the destructor, are posted to the io thread.
 */
#include "host/page_server.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "devbackend/http_message.hpp"
#include "host/detail/page_socket.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace host {

namespace page_server_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::string contentType(const std::filesystem::path& path) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
      {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".webp", "image/webp"}, {".gif", "image/gif"},
      {".ttf", "font/ttf"}, {".otf", "font/otf"}, {".woff", "font/woff"}, {".woff2", "font/woff2"},
      {".mp4", "video/mp4"}, {".mp3", "audio/mpeg"}, {".wav", "audio/wav"}, {".txt", "text/plain; charset=utf-8"}};
  std::string ext = path.extension().string();
  // Lower-cased first, so "Logo.PNG" finds ".png". The unsigned char matters: std::tolower is
  // undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

// Null for a missing file, a directory or one that cannot be opened; the error_code overload keeps
// the first test from throwing. An empty file gives an empty string, not null.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

// `relative` under `root`, never outside it.
std::optional<std::filesystem::path> under(const std::filesystem::path& root, std::string_view relative) {
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  std::filesystem::path rel(relative);
  // Joining an absolute path to `root` would discard `root`, so the leading slash goes first:
  // "/etc/x" becomes "etc/x".
  if (rel.is_absolute()) rel = rel.relative_path();
  // Normalizing folds inner steps before the test: "a/../b" becomes "b" and is accepted,
  // "a/../../b" becomes "../b" and is refused.
  rel = rel.lexically_normal();
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  return root / rel;
}

// Goes through all bytes rather than stopping at the first difference, so the time taken does not
// tell how much matched. Different lengths return at once.
bool sameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

class Server final : public PageServer, public detail::PageSocketHub {
 public:
  Server(PageServerOptions options, Callbacks callbacks)
      : _options(std::move(options)), _callbacks(std::move(callbacks)), _acceptor(_io) {
    // 24 random bytes encode to 32 base64url characters. A token given in the options is used
    // unchanged.
    _token = _options.token.empty() ? tk::base64UrlEncode(tk::randomBytes(24)) : _options.token;
  }

  ~Server() override {
    // shutdown() touches the acceptor and the sockets, so it runs on the io thread, and the join
    // waits for it before the members go. If listen() failed there is no thread and nothing to
    // join.
    asio::post(_io, [this] { shutdown(); });
    if (_thread.joinable()) _thread.join();
  }

  tl::expected<void, std::string> listen() {
    boost::system::error_code ec;
    const tcp::endpoint endpoint{asio::ip::make_address("127.0.0.1"), _options.port};
    _acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so `ec` holds the first error.
    if (!ec) _acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) _acceptor.bind(endpoint, ec);
    if (!ec) _acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return tl::unexpected("cannot listen on 127.0.0.1:" + std::to_string(_options.port) + ": " + ec.message());
    // Read back from the acceptor because port 0 lets the system choose one; origin() and the host
    // check need the real number.
    _port = _acceptor.local_endpoint().port();
    // Queued before the thread starts: run() returns at once when it has no work, and the thread
    // would end.
    accept();
    _thread = std::thread([this] {
      // An exception from a handler leaves run() but does not stop the io_context, so the loop
      // enters it again and the other connections go on. A normal return ends the thread.
      while (true) {
        try {
          _io.run();
          return;
        } catch (const std::exception& error) {
          tk::Log::console("[page] handler failed: {}", error.what());
        }
      }
    });
    return {};
  }

  std::uint16_t port() const override { return _port; }
  const std::string& token() const override { return _token; }

  void send(std::uint64_t connection, std::string text) override {
    asio::post(_io, [this, connection, text = std::move(text)]() mutable {
      // Id 0 means every open socket. An id that is no longer in the map drops the message
      // silently.
      if (connection != 0) {
        if (auto it = _sockets.find(connection); it != _sockets.end()) it->second->send(std::move(text));
        return;
      }
      for (auto& [id, socket] : _sockets) socket->send(text);
    });
  }

  // PageSocketHub
  void opened(const std::shared_ptr<detail::PageSocket>& socket) override {
    _sockets[socket->id()] = socket;
    if (_callbacks.onOpen) _callbacks.onOpen(socket->id());
  }
  void received(std::uint64_t id, std::string text) override {
    if (_callbacks.onMessage) _callbacks.onMessage(id, std::move(text));
  }
  void closed(std::uint64_t id) override {
    // The erase count ties onClose to a socket that was in the map: one that never opened, or is
    // reported closed twice, gives no extra call.
    if (_sockets.erase(id) != 0 && _callbacks.onClose) _callbacks.onClose(id);
  }

  // What an HTTP request asks for; null: a WebSocket was started.
  struct Reply {
    http::status status = http::status::ok;
    std::string type;
    std::string body;
  };

  // The upgrade's checks; an error reply when refused.
  std::optional<Reply> refuseUpgrade(const http::request<http::string_body>& request) const {
    const std::string target{request.target()};
    const auto question = target.find('?');
    if (target.substr(0, question) != "/socket") return Reply{http::status::not_found, "text/plain", "not found"};
    if (request[http::field::origin] != origin()) {
      return Reply{http::status::forbidden, "text/plain", "origin refused"};
    }
    std::string token;
    if (question != std::string::npos) {
      for (const auto& [name, value] : devbackend::parseQueryString(std::string_view(target).substr(question + 1))) {
        // If the parameter is repeated, the last value counts; without one the token stays empty
        // and is refused below.
        if (name == "token") token = value;
      }
    }
    if (!sameSecret(token, _token)) return Reply{http::status::forbidden, "text/plain", "token refused"};
    return std::nullopt;
  }

  // Looks a path up in fixed order: documents held in memory, single files, mounts, then the web
  // root. The first source that claims the path decides, so a file missing from a mount gives 404
  // and is not sought in the web root.
  Reply serve(const http::request<http::string_body>& request) const {
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return {http::status::method_not_allowed, "text/plain", "method not allowed"};
    }
    // A name that another site resolves to this machine does not reach the files.
    const auto host = request[http::field::host];
    const std::string port = ":" + std::to_string(_port);
    if (host != "127.0.0.1" + port && host != "localhost" + port) {
      return {http::status::forbidden, "text/plain", "unknown host"};
    }
    const std::string target{request.target()};
    // The query is cut off before decoding, so an encoded "?" stays part of the path. Decoding
    // comes before the path checks, so under() sees an encoded ".." as the real one.
    auto path = devbackend::percentDecode(std::string_view(target).substr(0, target.find('?')), false);
    if (!path || path->empty() || path->front() != '/') return {http::status::bad_request, "text/plain", "bad path"};
    if (*path == "/") *path = "/index.html";
    if (auto it = _options.documents.find(*path); it != _options.documents.end()) {
      return {http::status::ok, it->second.first, it->second.second};
    }
    std::optional<std::filesystem::path> file;
    if (auto it = _options.files.find(*path); it != _options.files.end()) file = it->second;
    for (const auto& [prefix, root] : _options.mounts) {
      if (file) break;
      // The prefix must end at a slash: for "/assets", the path "/assets/a.png" gives "a.png",
      // while "/assetsX/a.png" and a bare "/assets/" do not match and go on to the next source.
      if (path->size() > prefix.size() + 1 && path->compare(0, prefix.size(), prefix) == 0 &&
          (*path)[prefix.size()] == '/') {
        file = under(root, std::string_view(*path).substr(prefix.size() + 1));
        if (!file) return {http::status::bad_request, "text/plain", "bad path"};
      }
    }
    if (!file) {
      file = under(_options.webRoot, std::string_view(*path).substr(1));
      if (!file) return {http::status::bad_request, "text/plain", "bad path"};
    }
    auto body = readFile(*file);
    if (!body) return {http::status::not_found, "text/plain", "not found"};
    return {http::status::ok, contentType(*file), std::move(*body)};
  }

  void startSocket(tcp::socket socket, http::request<http::string_body> request) {
    // Ids count up from 1 and are not reused, which leaves 0 free for send(). The socket enters
    // the map only in opened().
    auto created = std::make_shared<detail::PageSocket>(std::move(socket), *this, ++_lastSocket);
    created->start(std::move(request));
  }

 private:
  void accept() {
    _acceptor.async_accept(_io, [this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) {
        // A failed accept is followed by a new one, so one bad connection does not end listening;
        // closing the acceptor aborts the wait and must not start another.
        if (!_stopping && ec != asio::error::operation_aborted) accept();
        return;
      }
      startHttp(std::move(socket));
      accept();
    });
  }

  void startHttp(tcp::socket socket);

  void shutdown() {
    if (_stopping) return;
    // Set before the acceptor closes, so that its aborted accept is not renewed. Stopping the
    // io_context comes last and lets the thread's loop return.
    _stopping = true;
    boost::system::error_code ignored;
    _acceptor.close(ignored);
    for (auto& [id, socket] : _sockets) socket->close();
    _sockets.clear();
    _io.stop();
  }

  PageServerOptions _options;
  Callbacks _callbacks;
  // Declared before the acceptor and the sockets, which run on it, so that it is built first and
  // destroyed after them.
  asio::io_context _io;
  tcp::acceptor _acceptor;
  std::thread _thread;
  std::uint16_t _port = 0;
  std::string _token;
  std::map<std::uint64_t, std::shared_ptr<detail::PageSocket>> _sockets;
  std::uint64_t _lastSocket = 0;
  bool _stopping = false;
};

// One HTTP connection, kept alive by the shared pointer in its pending handler. When a handler
// starts no further operation, the session is destroyed and its socket closes with it.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Server& server) : _stream(std::move(socket)), _server(server) {}

  void read() {
    // The same message object serves each request of a kept connection, so the previous request's
    // fields and body are cleared first. `_buffer` is kept, as it may already hold bytes of the
    // next request.
    _request = {};
    // The limit is renewed for each request and also covers the wait for it, so an idle kept
    // connection ends after 60 seconds.
    _stream.expires_after(std::chrono::seconds(60));
    auto self = shared_from_this();
    http::async_read(_stream, _buffer, _request, [self](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->onRequest();
    });
  }

 private:
  void onRequest() {
    if (websocket::is_upgrade(_request)) {
      if (auto refused = _server.refuseUpgrade(_request)) return reply(std::move(*refused), false);
      // The HTTP time limit is lifted before the socket leaves the stream. No handler is queued
      // after this, so the session ends while the PageSocket owns the connection.
      _stream.expires_never();
      _server.startSocket(_stream.release_socket(), std::move(_request));
      return;
    }
    reply(_server.serve(_request), _request.keep_alive());
  }

  void reply(Server::Reply answer, bool keepAlive) {
    // Shared because the asynchronous write reads the message after this method returns; the
    // handler's copy keeps it until then.
    auto out = std::make_shared<http::response<http::string_body>>(answer.status, 11);
    out->set(http::field::server, "quorvel");
    out->set(http::field::content_type, answer.type);
    out->set(http::field::cache_control, "no-store");
    out->set("X-Content-Type-Options", "nosniff");
    out->keep_alive(keepAlive);
    out->body() = std::move(answer.body);
    out->prepare_payload();
    // Cleared only after prepare_payload() set Content-Length, so a HEAD reply states the size a
    // GET would send, without the body.
    if (_request.method() == http::verb::head) out->body().clear();
    auto self = shared_from_this();
    http::async_write(_stream, *out, [self, out, keepAlive](beast::error_code ec, std::size_t) {
      if (ec || !keepAlive) {
        beast::error_code ignored;
        // Ends only the sending side, so the client sees the end of the reply; the socket closes
        // with the session.
        self->_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      self->read();
    });
  }

  beast::tcp_stream _stream;
  Server& _server;
  beast::flat_buffer _buffer;
  http::request<http::string_body> _request;
};

void Server::startHttp(tcp::socket socket) { std::make_shared<HttpSession>(std::move(socket), *this)->read(); }

}  // namespace page_server_detail

// The host is written as a number to match the address listen() binds, and refuseUpgrade()
// compares the Origin header with this very string.
std::string PageServer::origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

// serve() ignores the query; the token counts only when it comes back as the "token" parameter of
// "/socket".
std::string PageServer::pageUrl() const { return origin() + "/?token=" + token(); }

tl::expected<std::unique_ptr<PageServer>, std::string> PageServer::start(PageServerOptions options,
                                                                          Callbacks callbacks) {
  auto server = std::make_unique<page_server_detail::Server>(std::move(options), std::move(callbacks));
  // On failure the server is destroyed here, before its thread was started; the caller gets only
  // the message.
  if (auto listening = server->listen(); !listening) return tl::unexpected(listening.error());
  return server;
}

}  // namespace host
