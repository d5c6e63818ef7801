#pragma once

// Private to the page server's sources: its HTTP connections and WebSockets.
// The WebSocket's handshake, reading and writing are compiled apart from the
// HTTP side (page_socket.cpp): Beast's operations take long to instantiate.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace host::detail {

class PageSocketHub;

class PageSocket final : public std::enable_shared_from_this<PageSocket> {
 public:
  PageSocket(boost::asio::ip::tcp::socket socket, PageSocketHub& hub, std::uint64_t id);

  void start(boost::beast::http::request<boost::beast::http::string_body> request);
  void send(std::string text);
  void close();
  [[nodiscard]] std::uint64_t id() const noexcept { return _id; }

 private:
  void read();
  void write();
  void finish();

  boost::beast::websocket::stream<boost::beast::tcp_stream> _ws;
  PageSocketHub& _hub;
  std::uint64_t _id;
  boost::beast::flat_buffer _buffer;
  std::deque<std::string> _queue;
  bool _writing = false;
  bool _open = false;
};

// What a socket reports to, on the server's thread.
class PageSocketHub {
 public:
  virtual ~PageSocketHub() = default;
  virtual void opened(const std::shared_ptr<PageSocket>& socket) = 0;
  virtual void received(std::uint64_t id, std::string text) = 0;
  virtual void closed(std::uint64_t id) = 0;
};

}  // namespace host::detail
