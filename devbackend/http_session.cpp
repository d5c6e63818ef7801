/*
 * Drives one connection through repeated request cycles: read a header, choose a body limit from
 * the path, read the body, hand a decoded request to the backend, then write its answer. reply
 * calls read again when the connection is kept alive, so a new request is read only after the
 * previous answer is written. A websocket upgrade leaves this cycle, and its socket moves to a
 * separate session. The callback of each pending operation holds a shared pointer, which keeps the
 * session, its parser and its buffer alive until completion.
 */
#include "devbackend/http_session.hpp"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "devbackend/server.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// The error_code overload leaves _remote empty if the peer is already gone, where the other
// overload would throw.
HttpSession::HttpSession(tcp::socket socket, Server& server) : _stream(std::move(socket)), _server(server) {
  beast::error_code ec;
  const auto endpoint = _stream.socket().remote_endpoint(ec);
  if (!ec) _remote = endpoint.address().to_string();
}

// Separate from the constructor because shared_from_this works only once a shared_ptr owns the
// object.
void HttpSession::start() {
  _server.track(shared_from_this());
  read();
}

void HttpSession::close() {
  beast::error_code ignored;
  _stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  _stream.close();
}

void HttpSession::read() {
  // A parser handles one message, so each cycle makes a new one; _buffer stays, since it may
  // already hold bytes of the next request.
  _parser.emplace();
  _parser->header_limit(32 * 1024);
  // The real limit depends on the path, known only once the header is in.
  _parser->body_limit(std::max(_server.backend().bodyLimit("/storage/"), _server.backend().bodyLimit("/")));
  // One 60-second deadline spans header and body, as onHeader does not renew it for the body read.
  _stream.expires_after(std::chrono::seconds(60));
  auto self = std::static_pointer_cast<HttpSession>(shared_from_this());
  http::async_read_header(_stream, _buffer, *_parser, [self](beast::error_code ec, std::size_t) {
    self->onHeader(ec);
  });
}

void HttpSession::onHeader(beast::error_code ec) {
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
    std::optional<std::string_view> vsn;
    for (const auto& [name, value] : query) {
      if (name == "apikey") key = value;
      if (name == "vsn") vsn = value;
    }
    if (!_server.backend().auth().apiKeyMatches(key)) {
      return reply(HttpResponse::json(401, {{"message", "Invalid API key"}}), false);
    }
    const auto protocol = realtimeProtocolFor(vsn);
    if (!protocol) {
      const std::string message =
          "Unsupported realtime protocol version vsn=" + std::string{vsn->substr(0, 40)} + "; use 1.0.0 or 2.0.0";
      return reply(HttpResponse::json(400, {{"message", message}}), false);
    }
    // The stream's timeout is turned off before its socket is given away; this session starts no
    // further operation on it.
    _stream.expires_never();
    startWebSocketSession(_stream.release_socket(), _parser->release(), _server, *protocol);
    if (_server.logRequests()) tk::Log::console("[http] GET {} 101 websocket", path);
    return;
  }
  const auto limit = _server.backend().bodyLimit(path);
  // A declared length was so far checked only against the larger limit, so it is compared again
  // here; a chunked body declares none and is caught by body_limit during the read.
  if (const auto length = _parser->content_length(); length && *length > limit) return reply(tooLarge(), false);
  _parser->body_limit(limit);
  auto self = std::static_pointer_cast<HttpSession>(shared_from_this());
  http::async_read(_stream, _buffer, *_parser, [self](beast::error_code readError, std::size_t) {
    self->onRead(readError);
  });
}

void HttpSession::onRead(beast::error_code ec) {
  if (ec == http::error::body_limit) return reply(tooLarge(), false);
  if (ec) return;
  auto message = _parser->release();
  _started = std::chrono::steady_clock::now();
  HttpRequest request;
  request.method = std::string{message.method_string()};
  const std::string target{message.target()};
  const auto question = target.find('?');
  // Splitting at '?' comes before decoding, so an encoded %3F stays part of the path; '+' is kept
  // literally, and a decoded %00 is refused below.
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

void startHttpSession(tcp::socket socket, Server& server) {
  std::make_shared<HttpSession>(std::move(socket), server)->start();
}

}  // namespace devbackend
