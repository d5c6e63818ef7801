// The page's WebSocket: handshake, reading and writing (see detail/page_socket.hpp).
#include "host/detail/page_socket.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include <iterator>

namespace host::detail {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace page_socket_detail {
// A page that stops reading is dropped rather than buffered without end.
constexpr std::size_t kMaxQueuedMessages = 1024;
// Comes to 8388608 bytes. A longer incoming message fails the read, and the connection then ends
// through finish().
constexpr std::size_t kMaxMessageBytes = 8 * 1024 * 1024;
}  // namespace page_socket_detail

PageSocket::PageSocket(tcp::socket socket, PageSocketHub& hub, std::uint64_t id)
    : _ws(std::move(socket)), _hub(hub), _id(id) {}

void PageSocket::start(http::request<http::string_body> request) {
  // The WebSocket stream brings its own timeouts, so the TCP stream's timer is switched off before
  // they are set; the two would interfere.
  beast::get_lowest_layer(_ws).expires_never();
  _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  _ws.read_message_max(page_socket_detail::kMaxMessageBytes);
  auto self = shared_from_this();
  _ws.async_accept(request, [self](beast::error_code ec) {
    if (ec) return;
    self->_open = true;
    self->_hub.opened(self);
    self->read();
  });
}

void PageSocket::read() {
  auto self = shared_from_this();
  _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) {
    if (ec) return self->finish();
    std::string data = beast::buffers_to_string(self->_buffer.data());
    // Without this the next message would be appended to the one already delivered.
    self->_buffer.consume(self->_buffer.size());
    self->_hub.received(self->_id, std::move(data));
    self->read();
  });
}

void PageSocket::send(std::string text) {
  if (!_open) return;
  // finish() comes before close(): the read that close() breaks off then finds _open false, and
  // the hub hears of the end once.
  if (_queue.size() >= page_socket_detail::kMaxQueuedMessages) {
    finish();
    close();
    return;
  }
  _queue.push_back(std::move(text));
  if (!_writing) write();
}

void PageSocket::write() {
  _writing = true;
  _ws.text(true);
  auto self = shared_from_this();
  // async_write refers to the front string without copying it, so the string leaves the queue in
  // the handler, not before. One write runs at a time, and the handler starts the next while
  // messages remain.
  _ws.async_write(boost::asio::buffer(_queue.front()), [self](beast::error_code ec, std::size_t) {
    self->_queue.pop_front();
    // finish() may have run while this write was pending; nothing more is sent then.
    if (ec || !self->_open) {
      self->_writing = false;
      self->_queue.clear();
      if (ec) self->finish();
      return;
    }
    if (self->_queue.empty()) {
      self->_writing = false;
    } else {
      self->write();
    }
  });
}

void PageSocket::close() {
  beast::error_code ignored;
  beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(_ws).close();
}

void PageSocket::finish() {
  // A failed read and a failed write can both end here; the second call does nothing.
  if (!_open) return;
  _open = false;
  // The message being written stays until its write completes: the buffer is in use.
  if (_writing && !_queue.empty()) {
    _queue.erase(std::next(_queue.begin()), _queue.end());
  } else {
    _queue.clear();
  }
  _hub.closed(_id);
}

}  // namespace host::detail
