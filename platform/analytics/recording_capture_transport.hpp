#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/analytics/capture_transport.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/base/json.hpp"

namespace platform {

// Test double: records every batch. Answers at once with the scripted results
// (true once the script is used up), or, while holding, leaves each send
// pending until the test answers it.
class RecordingCaptureTransport final : public CaptureTransport {
 public:
  struct Request {
    std::string address;
    nlohmann::json body;
  };

  tk::Future<bool> send(std::string address, std::string jsonBody) override {
    _requests.push_back({std::move(address), nlohmann::json::parse(jsonBody)});
    if (_holding) {
      _pending.emplace_back();
      return _pending.back().future();
    }
    if (_script.empty()) return tk::Future<bool>::value(true);
    const bool result = _script.front();
    _script.pop_front();
    return tk::Future<bool>::value(result);
  }

  void script(std::vector<bool> results) { _script.insert(_script.end(), results.begin(), results.end()); }
  void hold(bool holding) { _holding = holding; }
  // Answers the oldest pending send.
  void answer(bool delivered) {
    auto completer = std::move(_pending.front());
    _pending.pop_front();
    completer.complete(delivered);
  }
  // Drops the oldest pending send without an answer, as a torn-down transport does.
  void abandon() { _pending.pop_front(); }

  [[nodiscard]] const std::vector<Request>& requests() const { return _requests; }
  [[nodiscard]] std::size_t pendingCount() const { return _pending.size(); }

 private:
  std::vector<Request> _requests;
  std::deque<bool> _script;
  std::deque<tk::Completer<bool>> _pending;
  bool _holding = false;
};

}  // namespace platform
