#pragma once

#include <deque>
#include <stdexcept>
#include <utility>

#include "platform/host/tracking_prompt.hpp"
#include "toolkit/async/completer.hpp"

namespace platform::host {

// Counts the questions and answers each with `allow`, or, with `hold`, when
// the test calls `answer`; `failNext` makes the next question fail.
class ScriptedTrackingPrompt final : public TrackingPrompt {
 public:
  tk::Future<bool> ask() override {
    ++asked;
    if (std::exchange(_failNext, false)) return tk::Future<bool>::error(std::runtime_error("prompt not shown"));
    if (!hold) return tk::Future<bool>::value(allow);
    _pending.emplace_back();
    return _pending.back().future();
  }

  void answer(bool allowed) {
    if (_pending.empty()) throw std::logic_error("no question is showing");
    auto completer = std::move(_pending.front());
    _pending.pop_front();
    completer.complete(allowed);
  }
  void failNext() { _failNext = true; }

  bool allow = true;
  bool hold = false;
  int asked = 0;

 private:
  std::deque<tk::Completer<bool>> _pending;
  bool _failNext = false;
};

}  // namespace platform::host
