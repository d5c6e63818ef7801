/*
 * Queues analytics events and delivers them in JSON batches through a CaptureTransport. capture
 * stamps an event and enqueue adds it; a full enough queue calls flush at once, otherwise
 * scheduleFlush sets a timer that does. flush moves events from the queue into an InFlightBatch,
 * whose destructor either lets them go or returns them to the queue. The _sending flag keeps a
 * second flush from overlapping, and weak pointers let the client be destroyed while a timer or a
 * send is pending.
 */
#include "platform/analytics/capture_client.hpp"

#include <cstdlib>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace platform {

using Json = nlohmann::ordered_json;

namespace {

bool isHttpAddress(const std::string& host) { return host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0; }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

// The events of the batch being sent. Whatever ends the send (an answer, an
// error, or the transport dropping the request so that the waiting coroutine
// is destroyed), this puts undelivered events back at the front of the queue
// and lets the next send start.
class CaptureClient::InFlightBatch {
 public:
  InFlightBatch(std::weak_ptr<CaptureClient> client, std::vector<Json> events)
      : _client(std::move(client)), _events(std::move(events)) {}
  InFlightBatch(const InFlightBatch&) = delete;
  InFlightBatch& operator=(const InFlightBatch&) = delete;
  ~InFlightBatch() {
    auto client = _client.lock();
    if (!client) return;
    client->_sending = false;
    if (_delivered) return;
    // Walked backwards because each goes to the front: with a, b returning to a queue of c, d,
    // pushing b then a gives a, b, c, d.
    for (auto it = _events.rbegin(); it != _events.rend(); ++it) client->_queue.push_front(std::move(*it));
    // Over the cap, the oldest go.
    while (client->_queue.size() > client->_settings.maxQueueSize) {
      client->_queue.pop_front();
      ++client->_dropped;
    }
    // An exception leaving a destructor would end the program, so a failed timer start is only
    // logged; the events stay queued.
    try {
      client->scheduleFlush();
    } catch (const std::exception& error) {
      tk::Log::debug("[Analytics] retry not scheduled: {}", error.what());
    }
  }

  [[nodiscard]] const std::vector<Json>& events() const { return _events; }
  void markDelivered() { _delivered = true; }

 private:
  std::weak_ptr<CaptureClient> _client;
  std::vector<Json> _events;
  bool _delivered = false;
};

CaptureClient::Settings CaptureClient::settingsFromEnvironment() {
  Settings settings;
  settings.host = environment("QUORVEL_ANALYTICS_HOST");
  settings.apiKey = environment("QUORVEL_ANALYTICS_API_KEY");
  return settings;
}

std::shared_ptr<CaptureClient> CaptureClient::create(Settings settings, std::shared_ptr<CaptureTransport> transport) {
  return std::make_shared<CaptureClient>(Passkey{}, std::move(settings), std::move(transport));
}

CaptureClient::CaptureClient(Passkey, Settings settings, std::shared_ptr<CaptureTransport> transport)
    : _settings(std::move(settings)), _transport(std::move(transport)) {
  if (_settings.host.empty()) return;
  if (!isHttpAddress(_settings.host) || !_transport) {
    tk::Log::console("[Analytics] capture disabled: the host is not an http(s) address");
    return;
  }
  std::string host = _settings.host;
  while (!host.empty() && host.back() == '/') host.pop_back();
  _address = host + "/batch/";
  // Zero limits would break the code below: a batch size of 0 would make flush send empty batches
  // without draining the queue, and a queue size of 0 would make enqueue pop from an empty deque.
  _settings.flushAt = std::max<std::size_t>(_settings.flushAt, 1);
  _settings.maxBatchSize = std::max<std::size_t>(_settings.maxBatchSize, 1);
  _settings.maxQueueSize = std::max<std::size_t>(_settings.maxQueueSize, 1);
  _enabled = true;
}

void CaptureClient::capture(std::string event, std::optional<Json> properties) {
  if (!_enabled) return;
  Json props = properties && properties->is_object() ? std::move(*properties) : Json::object();
  // Written last, so it replaces a distinct_id the caller passed; the id is the one in force at
  // capture, not at sending.
  props["distinct_id"] = _settings.distinctId;
  Json entry = Json::object();
  entry["event"] = std::move(event);
  entry["properties"] = std::move(props);
  entry["timestamp"] = tk::EventLoop::current().clock().nowUtc().toIso8601String();
  // Made once here, so a resent event keeps its uuid and timestamp.
  entry["uuid"] = tk::uuidV4();
  enqueue(std::move(entry));
}

void CaptureClient::screen(std::string screenName, std::optional<Json> properties) {
  Json props = properties && properties->is_object() ? std::move(*properties) : Json::object();
  props["$screen_name"] = std::move(screenName);
  capture("$screen", std::move(props));
}

void CaptureClient::enqueue(Json event) {
  if (_queue.size() >= _settings.maxQueueSize) {
    _queue.pop_front();
    ++_dropped;
    tk::Log::debug("[Analytics] queue full, oldest event dropped");
  }
  _queue.push_back(std::move(event));
  if (_queue.size() >= _settings.flushAt) {
    // While a send is running this returns false at once, and the running flush takes the event in
    // a later round if its batch is delivered.
    flush().ignore();
  } else {
    scheduleFlush();
  }
}

void CaptureClient::scheduleFlush() {
  // A running timer is left alone, so the interval counts from the first waiting event and later
  // ones do not push it back.
  if (_timer.isActive() || _queue.empty()) return;
  // A batch can be handed back while its loop is being torn down.
  auto* loop = tk::EventLoop::currentOrNull();
  if (loop == nullptr || loop->isShuttingDown()) return;
  _timer = tk::Timer::once(_settings.flushInterval, [weak = weak_from_this()] {
    if (auto client = weak.lock()) client->flush().ignore();
  });
}

tk::Future<bool> CaptureClient::flush() {
  if (!_enabled || _queue.empty()) co_return true;
  if (_sending) co_return false;
  _timer.cancel();
  // Copies kept in the coroutine, because the client and its members may be gone after the
  // co_await.
  const std::weak_ptr<CaptureClient> weak = weak_from_this();
  const auto transport = _transport;
  const std::string address = _address;
  while (true) {
    // The previous batch's end cleared the flag; nothing ran in between.
    _sending = true;
    std::vector<Json> events;
    const std::size_t count = std::min(_queue.size(), _settings.maxBatchSize);
    for (std::size_t i = 0; i < count; ++i) {
      events.push_back(std::move(_queue.front()));
      _queue.pop_front();
    }
    InFlightBatch batch(weak, std::move(events));
    Json body = Json::object();
    body["api_key"] = _settings.apiKey;
    // Copied, not moved: the batch must still own the events if the send fails.
    body["batch"] = batch.events();
    bool delivered = false;
    try {
      // The replace handler substitutes invalid UTF-8 instead of letting dump throw, which would
      // fail the same batch again on every retry.
      delivered = co_await transport->send(address, body.dump(-1, ' ', false, Json::error_handler_t::replace));
    } catch (const std::exception& error) {
      tk::Log::debug("[Analytics] capture send failed: {}", error.what());
    }
    // The client may have gone while the batch was out: touch nothing then.
    if (weak.expired()) co_return false;
    // Undelivered, the batch goes back to the queue for the timer's next try.
    if (!delivered) co_return false;
    batch.markDelivered();
    if (_queue.empty()) break;
  }
  co_return true;
}

}  // namespace platform
