#pragma once

// Private to the server's sources: the realtime WebSocket of one connection. Its
// handshake and its reading and writing are compiled in two units
// (web_socket_session.cpp, web_socket_session_io.cpp): Beast's operations take
// long to instantiate.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstdint>
#include <deque>
#include <string>

#include "devbackend/session.hpp"

namespace devbackend {

class WebSocketSession final : public Session {
 public:
  WebSocketSession(boost::asio::ip::tcp::socket socket, Server& server, RealtimeProtocol protocol);
  ~WebSocketSession() override;

  void start(boost::beast::http::request<boost::beast::http::string_body> request);
  void close() override;

 private:
  void read();
  void send(std::string text);
  void write();
  void finish();

  boost::beast::websocket::stream<boost::beast::tcp_stream> _ws;
  Server& _server;
  RealtimeProtocol _protocol;
  boost::beast::flat_buffer _buffer;
  std::deque<std::string> _queue;
  bool _writing = false;
  std::uint64_t _hubId = 0;
};

}  // namespace devbackend
