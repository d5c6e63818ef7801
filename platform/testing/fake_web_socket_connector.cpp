/*
 * Plays WebSocket connections without a network. connect() logs the request and posts either a
 * queued refusal or a new socket to the current loop; from then on the client's texts gather in a
 * list, while the test feeds messages and closes into the incoming stream. A socket ends once:
 * later closes do nothing, and texts in either direction are dropped.
 */
#include "platform/testing/fake_web_socket_connector.hpp"

#include "toolkit/async/completer.hpp"

namespace platform::testing {

void FakeWebSocket::send(std::string text) {
  if (_open) _sent.push_back(std::move(text));
}

void FakeWebSocket::close(int code, std::string /*reason*/) {
  if (!_open) return;
  _open = false;
  // Set only when the client closes; drop() and closeFromServer() leave it empty.
  _closeCode = code;
  _incoming.close();
}

std::vector<nlohmann::json> FakeWebSocket::sentJson() const {
  std::vector<nlohmann::json> out;
  out.reserve(_sent.size());
  // Throws if the client sent a text that is not JSON.
  for (const auto& s : _sent) out.push_back(nlohmann::json::parse(s));
  return out;
}

void FakeWebSocket::receive(std::string text) {
  if (_open) _incoming.add(std::move(text));
}

void FakeWebSocket::drop() {
  if (!_open) return;
  _open = false;
  _incoming.addError(std::make_exception_ptr(WebSocketClosed(1006, "connection lost")));
  _incoming.close();
}

void FakeWebSocket::closeFromServer(int code, const std::string& reason) {
  if (!_open) return;
  _open = false;
  // 1000 (normal) and 1001 (going away) end the stream without an error; another code, such as
  // 1011, gives the error first and then the end.
  if (code != 1000 && code != 1001) _incoming.addError(std::make_exception_ptr(WebSocketClosed(code, reason)));
  _incoming.close();
}

tk::Future<std::shared_ptr<WebSocket>> FakeWebSocketConnector::connect(WebSocketRequest request) {
  _requests.push_back(std::move(request));
  tk::Completer<std::shared_ptr<WebSocket>> completer;
  auto future = completer.future();
  if (!_refusals.empty()) {
    auto error = std::move(_refusals.front());
    _refusals.pop_front();
    tk::EventLoop::current().post([completer, error]() mutable { completer.completeError(error); });
    return future;
  }
  auto socket = std::make_shared<FakeWebSocket>();
  // Listed before the future completes, so last() finds the socket before the loop has run.
  _sockets.push_back(socket);
  tk::EventLoop::current().post([completer, socket]() mutable { completer.complete(socket); });
  return future;
}

}  // namespace platform::testing
