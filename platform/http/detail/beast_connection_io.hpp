/*
 * Moves messages over an open connection and shuts it down. Reads form a loop in which each
 * completed message is posted and the next read started, while writes run one at a time from the
 * outbox. Closing waits for the outbox to drain, then sends the close frame. The pending read is
 * what notices the end, whether by close or by failure, and reports it through end().
 */
#pragma once

// Connection's members that read, write and close an open connection. Only the
// units that instantiate them include this.

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/http/detail/beast_connection.hpp"

namespace platform::beast_detail {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace net = boost::asio;

template <bool Secure>
void Connection<Secure>::write(std::string text) {
  if (!_open || _closing) return;
  _outbox.push_back(std::move(text));
  // Beast allows one async_write at a time; if one is running, its handler picks this text up.
  if (!_writing) writeNext();
}

template <bool Secure>
void Connection<Secure>::close(int code, std::string reason) {
  if (_ended) return;
  if (!_open) {
    // Still connecting: give up.
    _closing = true;
    // No WebSocket exists yet to carry the code and reason, so they go unused. Closing the socket
    // makes a pending connect or handshake fail, and that handler ends the connection.
    beast::get_lowest_layer(_ws).close();
    return;
  }
  if (_closing) return;
  _closing = true;
  _closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
  // With A being written and B queued, the handler in writeNext() sends B first and then the close
  // frame.
  if (!_writing) sendClose();
}

template <bool Secure>
void Connection<Secure>::read() {
  _ws.async_read(_buffer, [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

template <bool Secure>
void Connection<Secure>::onRead(beast::error_code ec) {
  if (ec == websocket::error::closed) {
    const auto& reason = _ws.reason();
    // Codes 1000 and 1001, or any code after our own close(), are an orderly end; another, say
    // 1011, reaches the owner as WebSocketClosed with the peer's reason.
    if (reason.code == websocket::close_code::normal || reason.code == websocket::close_code::going_away || _closing) {
      return end(nullptr);
    }
    return end(std::make_exception_ptr(WebSocketClosed(reason.code, std::string(reason.reason.c_str()))));
  }
  if (ec) {
    if (_closing) return end(nullptr);
    // 1006 is the protocol's code for a connection lost without a close frame; it is never sent by
    // a peer.
    return end(std::make_exception_ptr(WebSocketClosed(1006, ec.message())));
  }
  _loop->postFromAnyThread([owner = _owner, text = beast::buffers_to_string(_buffer.data())]() mutable {
    notifyReceived(owner, std::move(text));
  });
  // async_read appends to the buffer: without this, "ab" followed by "cd" would arrive as "ab" and
  // "abcd". The text was copied out above.
  _buffer.consume(_buffer.size());
  read();
}

template <bool Secure>
void Connection<Secure>::writeNext() {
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

template <bool Secure>
void Connection<Secure>::sendClose() {
  // Both close() and the write handler can lead here, but only one close frame may go out.
  if (_closeSent) return;
  _closeSent = true;
  _ws.async_close(_closeReason, [self = this->shared_from_this()](beast::error_code) {
    // The pending read completes with `closed` once the peer answers.
  });
}

}  // namespace platform::beast_detail
