#pragma once

#include <exception>
#include <memory>
#include <stdexcept>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/detail/stream_core.hpp"
#include "toolkit/async/stream_subscription.hpp"

namespace tk {

class NoElementError : public std::runtime_error {
 public:
  NoElementError() : std::runtime_error("stream closed with no element") {}
};

// A source of events, made by a StreamController. Without an error handler, an
// error event goes to the loop's uncaught-error handler.
template <class T>
class Stream {
 public:
  explicit Stream(std::shared_ptr<detail::ControllerCore<T>> core) : _core(std::move(core)) {}

  bool isBroadcast() const noexcept { return _core->broadcast; }

  StreamSubscription<T> listen(UniqueFunction<void(const T&)> onData,
                               UniqueFunction<void(std::exception_ptr)> onError = nullptr,
                               UniqueFunction<void()> onDone = nullptr) const {
    auto sub = _core->listen();
    sub->onData = std::move(onData);
    sub->onError = std::move(onError);
    sub->onDone = std::move(onDone);
    _core->started(sub);
    return StreamSubscription<T>(std::move(sub));
  }

  // The next event: its value or its error; NoElementError if the stream ends first.
  Future<T> first() const {
    Completer<T> completer;
    auto future = completer.future();
    auto holder = std::make_shared<StreamSubscription<T>>();
    *holder = listen(
        [completer, holder](const T& v) mutable {
          if (!completer.isCompleted()) completer.complete(v);
          holder->cancel();
        },
        [completer, holder](std::exception_ptr e) mutable {
          if (!completer.isCompleted()) completer.completeError(e);
          holder->cancel();
        },
        [completer]() mutable {
          if (!completer.isCompleted()) completer.completeError(NoElementError());
        });
    return future;
  }

 private:
  std::shared_ptr<detail::ControllerCore<T>> _core;
};

}  // namespace tk
