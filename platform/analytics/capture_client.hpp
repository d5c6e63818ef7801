#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/analytics/capture_transport.hpp"
#include "platform/analytics/product_analytics.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/json.hpp"

namespace platform {

// Product analytics over the analytics service's public HTTP capture API:
// events and screens are queued and POSTed in batches to `<host>/batch/`,
// when `flushAt` events wait or `flushInterval` after the first one. One
// batch is in flight at a time; a batch that fails stays queued for the next
// round; past `maxQueueSize` the oldest events are dropped. Without a host
// (or with one that is not an http(s) address) the client is disabled and
// drops everything. Lives on the UI loop; create it with `create`.
class CaptureClient final : public ProductAnalytics, public std::enable_shared_from_this<CaptureClient> {
 public:
  struct Settings {
    // "https://analytics.example.org"; empty disables the client.
    std::string host;
    std::string apiKey;
    // Whom the events are about (an anonymous id until sign-in).
    std::string distinctId;
    std::size_t flushAt = 20;
    std::chrono::milliseconds flushInterval = std::chrono::seconds(30);
    std::size_t maxBatchSize = 100;
    std::size_t maxQueueSize = 1000;
  };

  // QUORVEL_ANALYTICS_HOST and QUORVEL_ANALYTICS_API_KEY.
  static Settings settingsFromEnvironment();

  static std::shared_ptr<CaptureClient> create(Settings settings, std::shared_ptr<CaptureTransport> transport);

  void capture(std::string event, std::optional<nlohmann::ordered_json> properties) override;
  // Sent as the event "$screen" with the property "$screen_name".
  void screen(std::string screenName, std::optional<nlohmann::ordered_json> properties) override;

  void setDistinctId(std::string distinctId) { _settings.distinctId = std::move(distinctId); }

  // Sends what is queued, batch after batch. True when the queue was
  // emptied; false when a batch failed (it stays queued) or a send was
  // already running (it goes on with what follows).
  tk::Future<bool> flush();

  [[nodiscard]] bool isEnabled() const { return _enabled; }
  [[nodiscard]] std::size_t queuedCount() const { return _queue.size(); }
  [[nodiscard]] std::size_t droppedCount() const { return _dropped; }
  // `<host>/batch/`.
  [[nodiscard]] const std::string& address() const { return _address; }

 private:
  struct Passkey {};

 public:
  CaptureClient(Passkey, Settings settings, std::shared_ptr<CaptureTransport> transport);

 private:
  class InFlightBatch;

  void enqueue(nlohmann::ordered_json event);
  void scheduleFlush();

  Settings _settings;
  std::shared_ptr<CaptureTransport> _transport;
  bool _enabled = false;
  std::string _address;
  std::deque<nlohmann::ordered_json> _queue;
  bool _sending = false;
  std::size_t _dropped = 0;
  tk::Timer _timer;
};

}  // namespace platform
