#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/http_error.hpp"
#include "platform/http/web_socket_connector.hpp"
#include "toolkit/async/stream_controller.hpp"
#include "toolkit/base/json.hpp"

namespace platform::testing {

// A WebSocket whose far end is the test: it reads what the client sent and
// plays the server's messages, closes and drops.
class FakeWebSocket final : public WebSocket {
 public:
  tk::Stream<std::string> messages() const override { return _incoming.stream(); }
  void send(std::string text) override;
  void close(int code, std::string reason) override;
  bool isOpen() const override { return _open; }

  // What the client sent, in order.
  const std::vector<std::string>& sent() const { return _sent; }
  std::vector<nlohmann::json> sentJson() const;
  void clearSent() { _sent.clear(); }
  std::optional<int> closeCode() const { return _closeCode; }

  // The server's side.
  void receive(std::string text);
  void receiveJson(const nlohmann::json& message) { receive(message.dump()); }
  void drop();  // the connection is lost (error 1006, then the end)
  void closeFromServer(int code = 1000, const std::string& reason = {});

 private:
  tk::StreamController<std::string> _incoming;
  std::vector<std::string> _sent;
  std::optional<int> _closeCode;
  bool _open = true;
};

// Hands out FakeWebSockets. Connections succeed on the next loop turn unless
// the test refused them.
class FakeWebSocketConnector final : public WebSocketConnector {
 public:
  tk::Future<std::shared_ptr<WebSocket>> connect(WebSocketRequest request) override;

  // The next connection attempt fails with this error.
  void refuseNext(HttpError error) { _refusals.push_back(std::move(error)); }

  const std::vector<WebSocketRequest>& requests() const { return _requests; }
  const std::vector<std::shared_ptr<FakeWebSocket>>& sockets() const { return _sockets; }
  std::shared_ptr<FakeWebSocket> last() const { return _sockets.empty() ? nullptr : _sockets.back(); }

 private:
  std::vector<WebSocketRequest> _requests;
  std::deque<HttpError> _refusals;
  std::vector<std::shared_ptr<FakeWebSocket>> _sockets;
};

}  // namespace platform::testing
