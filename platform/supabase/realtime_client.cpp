/*
 * Runs one WebSocket for a set of channels. A channel's subscribe() leads to ensureConnected(),
 * whose result arrives in connected() or connectFailed(); after that received() routes messages to
 * channels by topic. A failure or drop informs the channels and then schedules a reconnection, as
 * long as one of them is still wanted. _attempt numbers the connections, so results and socket
 * events from an abandoned one are recognised and ignored. Loops that call into channels run over
 * a copy of the list, because status callbacks may add or remove channels.
 */
#include "platform/supabase/realtime_client.hpp"
#include "toolkit/base/exception_text.hpp"

#include <algorithm>

#include "platform/http/http_error.hpp"
#include "platform/http/url.hpp"
#include "platform/supabase/realtime_subscribe_exception.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::supabase {

namespace {
// Only the scheme is replaced: "https" becomes "wss" and "http" becomes "ws", with the rest kept.
// The key is encoded because it travels in the query.
std::string websocketEndpoint(const std::string& projectUrl, const std::string& apiKey) {
  std::string base = projectUrl;
  if (base.starts_with("https://")) {
    base.replace(0, 5, "wss");
  } else if (base.starts_with("http://")) {
    base.replace(0, 4, "ws");
  }
  return base + "/realtime/v1/websocket?apikey=" + encodeQueryComponent(apiKey) + "&vsn=1.0.0";
}
}  // namespace

std::shared_ptr<RealtimeClient> RealtimeClient::create(const std::string& projectUrl, std::string apiKey,
                                                       std::shared_ptr<WebSocketConnector> connector,
                                                       RealtimeOptions options) {
  // Built before the key is moved away in the next statement.
  auto endpoint = websocketEndpoint(projectUrl, apiKey);
  return std::make_shared<RealtimeClient>(Key{}, std::move(endpoint), std::move(apiKey), std::move(connector),
                                          std::move(options));
}

RealtimeClient::RealtimeClient(Key, std::string endpoint, std::string apiKey,
                               std::shared_ptr<WebSocketConnector> connector, RealtimeOptions options)
    : _endpoint(std::move(endpoint)),
      _apiKey(std::move(apiKey)),
      _connector(std::move(connector)),
      _options(std::move(options)),
      _accessToken(_apiKey) {
  // Both delay lookups index up to size() - 1, which would wrap around on an empty list.
  if (_options.backoff.empty()) _options.backoff.emplace_back(1);
}

RealtimeClient::~RealtimeClient() {
  if (_socket) _socket->close(1000, "client closed");
}

// One counter serves heartbeats and all channels, so a ref is not repeated within a client. The
// first is "1".
std::string RealtimeClient::makeRef() { return std::to_string(++_nextRef); }

// Nothing is queued: without an open socket the message is dropped and false returned. Joins are
// sent anew when the socket opens.
bool RealtimeClient::push(const nlohmann::json& message) {
  if (_phase != Phase::open || !_socket) return false;
  _socket->send(message.dump());
  return true;
}

std::shared_ptr<RealtimeChannel> RealtimeClient::channel(const std::string& name) {
  const auto topic = "realtime:" + name;
  for (const auto& c : _channels) {
    if (c->topic() == topic) return c;
  }
  auto c = std::make_shared<RealtimeChannel>(weak_from_this(), topic);
  _channels.push_back(c);
  return c;
}

void RealtimeClient::removeChannel(const std::shared_ptr<RealtimeChannel>& channel) {
  auto it = std::find(_channels.begin(), _channels.end(), channel);
  if (it == _channels.end()) return;
  // Holds the channel through leave(), after the list has given up its reference. It is erased
  // first so that anyChannelWanted() no longer counts it.
  auto keep = *it;
  _channels.erase(it);
  keep->leave();
  if (!anyChannelWanted()) disconnect();
}

void RealtimeClient::removeAllChannels() {
  auto channels = std::move(_channels);
  _channels.clear();
  for (auto& c : channels) c->leave();
  disconnect();
}

void RealtimeClient::setAuth(std::optional<std::string> accessToken) {
  // Without a token the API key takes its place, as it does at construction.
  _accessToken = accessToken ? std::move(*accessToken) : _apiKey;
  auto channels = _channels;
  for (auto& c : channels) c->pushAccessToken(_accessToken);
}

bool RealtimeClient::anyChannelWanted() const {
  return std::any_of(_channels.begin(), _channels.end(), [](const auto& c) { return c->_wanted; });
}

void RealtimeClient::ensureConnected() {
  // While a reconnection is waiting, a new subscriber waits with it instead of cutting the delay
  // short.
  if (_phase != Phase::disconnected || _reconnectTimer.isActive()) return;
  _phase = Phase::connecting;
  const auto attempt = ++_attempt;
  auto future = _connector->connect({.url = _endpoint});
  // The callback holds the client weakly, so a slow connection does not keep it alive. If the
  // client is gone by then, the new socket is closed here, since nobody else would own it.
  future.onComplete([weak = weak_from_this(), future, attempt] {
    auto self = weak.lock();
    if (!self) {
      if (!future.hasError()) future.get()->close(1000, {});
      return;
    }
    if (future.hasError()) {
      try {
        future.get();
      } catch (...) {
        self->connectFailed(std::current_exception(), attempt);
      }
      return;
    }
    self->connected(future.get(), attempt);
  });
}

void RealtimeClient::connected(std::shared_ptr<WebSocket> socket, std::uint64_t attempt) {
  // A disconnect() during the connection raises _attempt, so a socket from attempt 1 arriving when
  // the count is 2 is closed and not adopted.
  if (attempt != _attempt || _phase != Phase::connecting) {
    socket->close(1000, {});
    return;
  }
  // The phase and socket must be set before socketOpened() below, because the joins go through
  // push(), which refuses unless the phase is open.
  _phase = Phase::open;
  _socket = std::move(socket);
  _reconnectAttempts = 0;
  _pendingHeartbeat.reset();
  auto weak = weak_from_this();
  _socketSubscription = _socket->messages().listen(
      [weak](const std::string& text) {
        if (auto self = weak.lock()) self->received(text);
      },
      [weak, attempt](std::exception_ptr error) {
        if (auto self = weak.lock(); self && self->_attempt == attempt) self->dropped(error);
      },
      [weak, attempt] {
        auto self = weak.lock();
        // Even an orderly close by the server counts as a drop, so that wanted channels come back.
        if (self && self->_attempt == attempt && self->_phase == Phase::open) {
          self->dropped(std::make_exception_ptr(WebSocketClosed(1000, "closed by the server")));
        }
      });
  _heartbeatTimer = tk::Timer::periodic(_options.heartbeatInterval, [weak] {
    if (auto self = weak.lock()) self->heartbeat();
  });
  auto channels = _channels;
  for (auto& c : channels) c->socketOpened();
}

void RealtimeClient::connectFailed(std::exception_ptr error, std::uint64_t attempt) {
  if (attempt != _attempt || _phase != Phase::connecting) return;
  _phase = Phase::disconnected;
  tk::Log::debug("[Realtime] connection failed: {}", tk::describeException(error));
  auto channels = _channels;
  for (auto& c : channels) c->socketDropped(error);
  scheduleReconnect();
}

void RealtimeClient::dropped(std::exception_ptr error) {
  if (_phase != Phase::open) return;
  _phase = Phase::disconnected;
  ++_attempt;  // whatever the old socket still says is stale
  _heartbeatTimer.cancel();
  _pendingHeartbeat.reset();
  // The subscription ends before the socket is closed, so our own close does not come back as
  // another event.
  _socketSubscription.cancel();
  if (_socket) {
    _socket->close(1000, {});
    _socket.reset();
  }
  tk::Log::debug("[Realtime] connection lost");
  auto channels = _channels;
  for (auto& c : channels) c->socketDropped(error);
  scheduleReconnect();
}

void RealtimeClient::scheduleReconnect() {
  // Checked after the channels were told, since their callbacks may have removed the last wanted
  // one.
  if (!anyChannelWanted()) return;
  const auto index = std::min<std::size_t>(static_cast<std::size_t>(_reconnectAttempts), _options.backoff.size() - 1);
  ++_reconnectAttempts;
  _reconnectTimer = tk::Timer::once(_options.backoff[index], [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // ensureConnected() returns early while this timer is active, so it is cleared first.
    self->_reconnectTimer.cancel();
    if (self->anyChannelWanted()) self->ensureConnected();
  });
}

void RealtimeClient::heartbeat() {
  if (_phase != Phase::open) return;
  // With the default interval, a heartbeat sent at 25 seconds and unanswered at 50 drops the
  // connection.
  if (_pendingHeartbeat) {
    // The last heartbeat went unanswered: the connection is dead even if the socket says nothing.
    dropped(std::make_exception_ptr(WebSocketClosed(1006, "heartbeat timeout")));
    return;
  }
  _pendingHeartbeat = makeRef();
  push({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", nlohmann::json::object()}, {"ref", *_pendingHeartbeat}});
}

void RealtimeClient::received(const std::string& text) {
  // With exceptions turned off, invalid JSON yields a discarded value, which the object check then
  // rejects.
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  auto str = [&](const char* key) {
    auto it = message.find(key);
    return (it != message.end() && it->is_string()) ? it->get<std::string>() : std::string();
  };
  const auto topic = str("topic");
  const auto event = str("event");
  const auto ref = str("ref");
  if (topic == "phoenix") {
    if (event == "phx_reply" && _pendingHeartbeat && ref == *_pendingHeartbeat) _pendingHeartbeat.reset();
    return;
  }
  const nlohmann::json payload = message.contains("payload") ? message["payload"] : nlohmann::json::object();
  auto channels = _channels;
  for (auto& c : channels) {
    if (c->topic() == topic) c->handle(event, payload, ref);
  }
}

void RealtimeClient::disconnect() {
  _reconnectTimer.cancel();
  // The next connection after a deliberate stop begins again with the shortest wait.
  _reconnectAttempts = 0;
  _heartbeatTimer.cancel();
  _pendingHeartbeat.reset();
  _socketSubscription.cancel();
  ++_attempt;
  _phase = Phase::disconnected;
  if (_socket) {
    _socket->close(1000, {});
    _socket.reset();
  }
}

}  // namespace platform::supabase
