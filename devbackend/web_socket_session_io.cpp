// The realtime WebSocket's reading and writing, apart from its handshake (see
// web_socket_session.hpp).
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include "devbackend/server.hpp"
#include "devbackend/web_socket_session.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace beast = boost::beast;

namespace {

constexpr std::size_t kMaxQueuedFrames = 4096;

}  // namespace

void WebSocketSession::read() {
  auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
  _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) {
    if (ec) return self->finish();
    const std::string data = beast::buffers_to_string(self->_buffer.data());
    self->_buffer.consume(self->_buffer.size());
    try {
      self->_server.backend().realtime().receive(self->_hubId, data, self->_ws.got_binary());
    } catch (const std::exception& error) {
      // A message of unexpected shape is dropped; the connection stays.
      tk::Log::console("[realtime] message dropped: {}", error.what());
    }
    self->read();
  });
}

void WebSocketSession::send(std::string text) {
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

void WebSocketSession::write() {
  _writing = true;
  _ws.text(true);
  auto self = std::static_pointer_cast<WebSocketSession>(shared_from_this());
  _ws.async_write(boost::asio::buffer(_queue.front()), [self](beast::error_code ec, std::size_t) {
    self->_queue.pop_front();
    // A finished session (read error, client gone) writes nothing more.
    if (ec || self->_hubId == 0) {
      self->_writing = false;
      self->_queue.clear();
      if (ec) self->finish();
      return;
    }
    if (self->_queue.empty()) self->_writing = false;
    else self->write();
  });
}

}  // namespace devbackend
