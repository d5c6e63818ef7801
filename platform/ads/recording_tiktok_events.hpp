#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/tiktok_events.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"

namespace platform::ads {

// Records the starts and events in `log` ("tiktok start", "tiktok event Login
// none"), which a test may share with the Meta fake to see the order across
// networks. A start completes at once unless held (`holdStart`, then
// `finishStart`); failures are injected per kind.
class RecordingTikTokEvents final : public TikTokEvents {
 public:
  tk::Future<void> initialize(TikTokConfig config) override {
    configs.push_back(std::move(config));
    startedAt.push_back(tk::EventLoop::current().clock().monotonic());
    log->push_back("tiktok start");
    if (_startFailure) return tk::Future<void>::error(_startFailure);
    if (_holdStart) return _start.future();
    return tk::Future<void>::value();
  }

  tk::Future<void> trackEvent(std::string name, std::string eventType) override {
    log->push_back("tiktok event " + name + " " + eventType);
    events.push_back(std::move(name));
    if (_eventFailure) return tk::Future<void>::error(_eventFailure);
    return tk::Future<void>::value();
  }

  tk::Future<std::optional<std::string>> getIdfa() override {
    ++idfaReads;
    return tk::Future<std::optional<std::string>>::value(idfa);
  }

  void holdStart() { _holdStart = true; }
  void finishStart() { _start.complete(); }
  void failStart(const std::string& message) { _startFailure = std::make_exception_ptr(std::runtime_error(message)); }
  void failEvents(const std::string& message) { _eventFailure = std::make_exception_ptr(std::runtime_error(message)); }

  [[nodiscard]] std::size_t startCount() const { return configs.size(); }

  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::vector<TikTokConfig> configs;
  std::vector<tk::Clock::Monotonic> startedAt;
  std::vector<std::string> events;
  std::optional<std::string> idfa;
  int idfaReads = 0;

 private:
  bool _holdStart = false;
  tk::Completer<void> _start;
  std::exception_ptr _startFailure;
  std::exception_ptr _eventFailure;
};

}  // namespace platform::ads
