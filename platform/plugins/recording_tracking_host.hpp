#pragma once

#include <deque>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/plugins/tracking_host.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"

namespace platform::plugins {

// A scripted tracking host. `status` is what a read answers. Each request takes
// the next scripted answer (or, with none scripted, the status as it stands),
// makes it the status and records when it came on the loop's clock; with
// `holdRequests` the answer waits for `answerHeldRequest`.
class RecordingTrackingHost final : public TrackingHost {
 public:
  tk::Future<TrackingAuthorizationStatus> trackingAuthorizationStatus() override {
    ++statusReads;
    if (_statusFailure) return tk::Future<TrackingAuthorizationStatus>::error(_statusFailure);
    return tk::Future<TrackingAuthorizationStatus>::value(status);
  }

  tk::Future<TrackingAuthorizationStatus> requestTrackingAuthorization() override {
    requestedAt.push_back(tk::EventLoop::current().clock().monotonic());
    if (_requestFailure) return tk::Future<TrackingAuthorizationStatus>::error(std::exchange(_requestFailure, nullptr));
    if (_hold) {
      _held.emplace_back();
      return _held.back().future();
    }
    if (!answers.empty()) {
      status = answers.front();
      answers.pop_front();
    }
    return tk::Future<TrackingAuthorizationStatus>::value(status);
  }

  tk::Future<std::string> advertisingIdentifier() override {
    return tk::Future<std::string>::value(status == TrackingAuthorizationStatus::authorized ? advertisingId
                                                                                            : std::string(kZeroId));
  }
  tk::Future<std::optional<std::string>> identifierForVendor() override {
    ++vendorIdReads;
    return tk::Future<std::optional<std::string>>::value(vendorId);
  }

  void holdRequests() { _hold = true; }
  // Answers the oldest held request and makes `answer` the status.
  void answerHeldRequest(TrackingAuthorizationStatus answer) {
    if (_held.empty()) throw std::logic_error("no held tracking request");
    status = answer;
    auto completer = std::move(_held.front());
    _held.pop_front();
    completer.complete(answer);
  }
  [[nodiscard]] std::size_t heldRequests() const { return _held.size(); }

  void failNextRequest(const std::string& message) {
    _requestFailure = std::make_exception_ptr(std::runtime_error(message));
  }
  // Every status read fails while set; null puts reads back.
  void failStatusReads(std::exception_ptr failure) { _statusFailure = std::move(failure); }

  [[nodiscard]] std::size_t requestCount() const { return requestedAt.size(); }

  static constexpr const char* kZeroId = "00000000-0000-0000-0000-000000000000";

  TrackingAuthorizationStatus status = TrackingAuthorizationStatus::notDetermined;
  std::deque<TrackingAuthorizationStatus> answers;
  std::string advertisingId = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  std::optional<std::string> vendorId = "9F2A4C1E-3B7D-4E8A-A1C6-5D0E2F7B8C93";
  std::vector<tk::Clock::Monotonic> requestedAt;
  int statusReads = 0;
  int vendorIdReads = 0;

 private:
  bool _hold = false;
  std::deque<tk::Completer<TrackingAuthorizationStatus>> _held;
  std::exception_ptr _requestFailure;
  std::exception_ptr _statusFailure;
};

}  // namespace platform::plugins
