#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/web_socket_connector.hpp"
#include "platform/supabase/realtime_channel.hpp"
#include "toolkit/async/stream_subscription.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

struct RealtimeOptions {
  std::chrono::seconds heartbeatInterval{25};
  std::chrono::seconds pushTimeout{10};  // a join without a reply by then has timed out
  // Waits before reconnecting (and before rejoining a channel), the last repeated.
  std::vector<std::chrono::seconds> backoff{std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(5),
                                            std::chrono::seconds(10)};
};

// The realtime service over one WebSocket ("/realtime/v1/websocket", protocol
// version 1.0.0): channels, heartbeats on topic "phoenix", access-token
// updates, and reconnection with growing delays after a drop. The socket opens
// with the first subscribed channel and closes with the last removed one.
class RealtimeClient : public std::enable_shared_from_this<RealtimeClient> {
 public:
  class Key {
    friend class RealtimeClient;
    Key() = default;
  };

  static std::shared_ptr<RealtimeClient> create(const std::string& projectUrl, std::string apiKey,
                                                std::shared_ptr<WebSocketConnector> connector,
                                                RealtimeOptions options = {});
  RealtimeClient(Key, std::string endpoint, std::string apiKey, std::shared_ptr<WebSocketConnector> connector,
                 RealtimeOptions options);
  RealtimeClient(const RealtimeClient&) = delete;
  RealtimeClient& operator=(const RealtimeClient&) = delete;
  ~RealtimeClient();

  // The channel of that name (the same one while it exists).
  std::shared_ptr<RealtimeChannel> channel(const std::string& name);
  void removeChannel(const std::shared_ptr<RealtimeChannel>& channel);
  void removeAllChannels();
  [[nodiscard]] std::size_t channelCount() const noexcept { return _channels.size(); }

  // The token joins carry and joined channels are told of; nothing means the
  // anonymous key.
  void setAuth(std::optional<std::string> accessToken);
  [[nodiscard]] bool isConnected() const noexcept { return _phase == Phase::open; }

 private:
  friend class RealtimeChannel;
  enum class Phase { disconnected, connecting, open };

  std::string makeRef();
  bool push(const nlohmann::json& message);
  const std::string& accessToken() const noexcept { return _accessToken; }
  const RealtimeOptions& options() const noexcept { return _options; }
  void ensureConnected();
  void connected(std::shared_ptr<WebSocket> socket, std::uint64_t attempt);
  void connectFailed(std::exception_ptr error, std::uint64_t attempt);
  void dropped(std::exception_ptr error);
  void scheduleReconnect();
  void heartbeat();
  void received(const std::string& text);
  void disconnect();
  bool anyChannelWanted() const;

  std::string _endpoint;  // with the key and version in the query
  std::string _apiKey;
  std::shared_ptr<WebSocketConnector> _connector;
  RealtimeOptions _options;
  std::string _accessToken;

  std::vector<std::shared_ptr<RealtimeChannel>> _channels;
  Phase _phase = Phase::disconnected;
  std::uint64_t _attempt = 0;  // tells stale connection results apart
  std::shared_ptr<WebSocket> _socket;
  tk::StreamSubscription<std::string> _socketSubscription;
  tk::Timer _heartbeatTimer;
  tk::Timer _reconnectTimer;
  int _reconnectAttempts = 0;
  std::optional<std::string> _pendingHeartbeat;
  std::uint64_t _nextRef = 0;
};

}  // namespace platform::supabase
