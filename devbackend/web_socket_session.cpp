/*
 * Opens one realtime WebSocket and ties its lifetime to the server's hub. After the handshake the
 * session registers a send callback, then starts reading; the hub id, 0 while unregistered, is
 * given back once at the end.
 */
#include "devbackend/web_socket_session.hpp"

#include <iterator>

#include "devbackend/server.hpp"

namespace devbackend {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

WebSocketSession::WebSocketSession(tcp::socket socket, Server& server, RealtimeProtocol protocol)
    : _ws(std::move(socket)), _server(server), _protocol(protocol) {}

// finish() resets the id to 0, so a session that ended there is not disconnected twice.
WebSocketSession::~WebSocketSession() {
  if (_hubId != 0) _server.backend().realtime().disconnect(_hubId);
}

void WebSocketSession::start(http::request<http::string_body> request) {
  _server.track(shared_from_this());
  // The WebSocket layer has its own timeouts, set next; the TCP stream's timer would interfere
  // with them.
  beast::get_lowest_layer(_ws).expires_never();
  _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  _ws.read_message_max(1024 * 1024);
  auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
  _ws.async_accept(request, [self](beast::error_code ec) {
    if (ec) return;
    // The hub gets only a weak reference. A strong one would keep the session alive for as long as
    // it is registered, and the destructor could not unregister it.
    std::weak_ptr<WebSocketSession> weak = self;
    self->_hubId = self->_server.backend().realtime().connect([weak](std::string text) {
      if (auto session = weak.lock()) session->send(std::move(text));
    }, self->_protocol);
    self->read();
  });
}

void WebSocketSession::close() {
  beast::error_code ignored;
  beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(_ws).close();
}

void WebSocketSession::finish() {
  if (_hubId != 0) _server.backend().realtime().disconnect(_hubId);
  _hubId = 0;
  // The frame being written stays until its write completes: the buffer is in use.
  if (_writing && !_queue.empty()) {
    _queue.erase(std::next(_queue.begin()), _queue.end());
  } else {
    _queue.clear();
  }
}

void startWebSocketSession(tcp::socket socket, http::request<http::string_body> request, Server& server,
                           RealtimeProtocol protocol) {
  // start() calls shared_from_this(), so the session must already be owned by a shared pointer.
  std::make_shared<WebSocketSession>(std::move(socket), server, protocol)->start(std::move(request));
}

}  // namespace devbackend
