#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "toolkit/async/stream.hpp"

namespace tk {

struct StreamControllerOptions {
  // Every listener gets the events added while it listens; none are buffered.
  bool broadcast = false;
  // Deliver inside add() rather than on a microtask.
  bool sync = false;
};

// Produces the events of one stream. Single-subscription streams (the default)
// keep events until their one listener comes; broadcast streams deliver to
// whoever listens at the time.
template <class T>
class StreamController {
 public:
  explicit StreamController(StreamControllerOptions options = {})
      : _core(std::make_shared<detail::ControllerCore<T>>()) {
    _core->broadcast = options.broadcast;
    _core->sync = options.sync;
  }
  static StreamController broadcast(bool sync = false) { return StreamController({.broadcast = true, .sync = sync}); }

  Stream<T> stream() const { return Stream<T>(_core); }

  void add(T value) {
    throwIfClosed();
    _core->send(std::move(value));
  }
  void addError(std::exception_ptr error) {
    throwIfClosed();
    _core->send(std::move(error));
  }
  void close() {
    if (_core->closed) return;
    _core->closed = true;
    _core->send(detail::StreamDone{});
  }

  bool isClosed() const noexcept { return _core->closed; }
  bool hasListener() const noexcept { return !_core->subscribers.empty(); }
  void setOnListen(UniqueFunction<void()> fn) { _core->onListen = std::move(fn); }
  void setOnCancel(UniqueFunction<void()> fn) { _core->onCancel = std::move(fn); }

  // A hold on the controller that does not keep it alive: for the producer's own
  // onListen / onCancel callbacks, which the controller keeps (a strong copy there
  // would keep the stream alive forever).
  class Weak {
   public:
    Weak() = default;
    std::optional<StreamController> lock() const {
      if (auto core = _core.lock()) return StreamController(std::move(core));
      return std::nullopt;
    }

   private:
    friend class StreamController;
    explicit Weak(std::weak_ptr<detail::ControllerCore<T>> core) : _core(std::move(core)) {}
    std::weak_ptr<detail::ControllerCore<T>> _core;
  };
  Weak weak() const { return Weak(_core); }

 private:
  explicit StreamController(std::shared_ptr<detail::ControllerCore<T>> core) : _core(std::move(core)) {}

  void throwIfClosed() const {
    if (_core->closed) throw std::logic_error("cannot add events after close");
  }
  std::shared_ptr<detail::ControllerCore<T>> _core;
};

}  // namespace tk
