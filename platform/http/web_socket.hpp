#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "toolkit/async/stream.hpp"

namespace platform {

// The peer closed the connection with a close frame other than a normal one, or
// the connection dropped. `code` is 1006 when there was no close frame.
class WebSocketClosed : public std::runtime_error {
 public:
  WebSocketClosed(int code, const std::string& reason)
      : std::runtime_error("WebSocket closed (" + std::to_string(code) + (reason.empty() ? "" : ": " + reason) + ")"),
        _code(code),
        _reason(reason) {}
  [[nodiscard]] int code() const noexcept { return _code; }
  [[nodiscard]] const std::string& reason() const noexcept { return _reason; }

 private:
  int _code;
  std::string _reason;
};

// An open WebSocket connection, used on the loop's thread. Text messages only:
// the protocols we speak over it are JSON.
class WebSocket {
 public:
  virtual ~WebSocket() = default;

  // The messages in order of arrival (single subscription; those that come
  // before the listener wait for it). The stream ends when the connection closes
  // normally; a drop or an abnormal close comes first as an error event
  // (WebSocketClosed or HttpError).
  [[nodiscard]] virtual tk::Stream<std::string> messages() const = 0;
  // Queued in order; ignored once the connection is closing.
  virtual void send(std::string text) = 0;
  virtual void close(int code = 1000, std::string reason = {}) = 0;
  [[nodiscard]] virtual bool isOpen() const = 0;

 protected:
  WebSocket() = default;
  WebSocket(const WebSocket&) = default;
  WebSocket& operator=(const WebSocket&) = default;
};

}  // namespace platform
