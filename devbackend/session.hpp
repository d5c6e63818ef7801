#pragma once

// Private to the server's sources: one connection, as the server tracks it.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>

#include "devbackend/realtime_protocol.hpp"

namespace devbackend {

class Server;

class Session : public std::enable_shared_from_this<Session> {
 public:
  virtual ~Session() = default;
  virtual void close() = 0;
};

// A new connection: HTTP requests until it ends or asks for a WebSocket.
void startHttpSession(boost::asio::ip::tcp::socket socket, Server& server);

// The realtime WebSocket of a connection that asked for it with `request`.
void startWebSocketSession(boost::asio::ip::tcp::socket socket,
                           boost::beast::http::request<boost::beast::http::string_body> request, Server& server,
                           RealtimeProtocol protocol);

}  // namespace devbackend
