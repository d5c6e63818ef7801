#pragma once

#include <memory>

#include "toolkit/async/detail/stream_core.hpp"

namespace tk {

// A listener's hold on a stream. Destroying it cancels: after that the handlers
// are never called again, even for events already queued.
template <class T>
class [[nodiscard]] StreamSubscription {
 public:
  StreamSubscription() = default;
  explicit StreamSubscription(std::shared_ptr<detail::SubscriptionCore<T>> core) : _core(std::move(core)) {}
  StreamSubscription(StreamSubscription&&) noexcept = default;
  StreamSubscription& operator=(StreamSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      _core = std::move(other._core);
    }
    return *this;
  }
  StreamSubscription(const StreamSubscription&) = delete;
  StreamSubscription& operator=(const StreamSubscription&) = delete;
  ~StreamSubscription() { cancel(); }

  void cancel() noexcept {
    if (_core) {
      _core->cancel();
      _core.reset();
    }
  }
  bool isActive() const noexcept { return _core && !_core->cancelled; }

 private:
  std::shared_ptr<detail::SubscriptionCore<T>> _core;
};

}  // namespace tk
