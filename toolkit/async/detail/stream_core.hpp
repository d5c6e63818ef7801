/*
 * Carries stream events from a producer to its listeners. send() hands an event to each
 * SubscriptionCore, which queues it and dispatches it at once or from a microtask. The controller
 * owns its subscriptions, while they point back weakly, so the two don't keep each other alive. A
 * subscriber is added with listen(), gets its handlers, and only then is passed to started(),
 * which replays earlier events.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/unique_function.hpp"

namespace tk::detail {

struct StreamDone {};

template <class T>
using StreamEvent = std::variant<T, std::exception_ptr, StreamDone>;

template <class T>
struct ControllerCore;

// One listener's queue and handlers. Once cancelled is set, it takes no more events and flush()
// stops, even between two events already queued.
template <class T>
struct SubscriptionCore : std::enable_shared_from_this<SubscriptionCore<T>> {
  UniqueFunction<void(const T&)> onData;
  UniqueFunction<void(std::exception_ptr)> onError;
  UniqueFunction<void()> onDone;
  std::deque<StreamEvent<T>> pending;
  bool flushScheduled = false;
  bool cancelled = false;
  std::weak_ptr<ControllerCore<T>> controller;

  void enqueue(StreamEvent<T> event, bool sync) {
    if (cancelled) return;
    pending.push_back(std::move(event));
    // Sync delivery goes through the queue too, so events still waiting there are delivered first
    // and the order holds.
    if (sync) {
      flush();
    } else if (!flushScheduled) {
      // One microtask serves a whole burst: three events sent in a row schedule one flush, which
      // delivers all three.
      flushScheduled = true;
      EventLoop::current().postMicrotask([self = this->shared_from_this()] {
        self->flushScheduled = false;
        self->flush();
      });
    }
  }

  void flush() {
    // A handler may drop the last outside reference to this subscription; keep holds it until the
    // loop ends.
    auto keep = this->shared_from_this();
    while (!cancelled && !pending.empty()) {
      auto event = std::move(pending.front());
      pending.pop_front();
      dispatch(event);
    }
  }

  // Handlers run moved out of the core: a handler may cancel its own subscription.
  void dispatch(StreamEvent<T>& event) {
    if (auto* value = std::get_if<T>(&event)) {
      if (!onData) return;
      auto fn = std::move(onData);
      fn(*value);
      // After a cancel the handler is not put back, so what it captured is released when fn goes
      // out of scope.
      if (!cancelled) onData = std::move(fn);
    } else if (auto* error = std::get_if<std::exception_ptr>(&event)) {
      if (!onError) {
        EventLoop::current().reportUncaught(*error);
        return;
      }
      auto fn = std::move(onError);
      fn(*error);
      if (!cancelled) onError = std::move(fn);
    } else {
      // Taken out before detach(), which clears the handlers. The subscription has left the
      // controller by the time onDone runs, so onCancel, if due, comes first.
      auto fn = std::move(onDone);
      detach();
      if (fn) fn();
    }
  }

  void cancel();

  // Leaves the controller and drops the handlers (and whatever they captured).
  void detach() {
    cancelled = true;
    pending.clear();
    onData = nullptr;
    onError = nullptr;
    onDone = nullptr;
    if (auto c = controller.lock()) c->remove(this);
    controller.reset();
  }
};

// The producer's side. A single-subscription stream accepts one listener in its lifetime, even
// after that one has cancelled; a broadcast stream accepts any number.
template <class T>
struct ControllerCore : std::enable_shared_from_this<ControllerCore<T>> {
  bool broadcast = false;
  bool sync = false;
  bool closed = false;
  bool listenedOnce = false;
  std::vector<std::shared_ptr<SubscriptionCore<T>>> subscribers;
  std::deque<StreamEvent<T>> buffer;  // single-subscription, before the listener comes
  UniqueFunction<void()> onListen;
  UniqueFunction<void()> onCancel;

  ControllerCore() = default;
  ControllerCore(const ControllerCore&) = delete;
  ControllerCore& operator=(const ControllerCore&) = delete;
  // Nothing can reach the listeners any more: drop their handlers, which may hold
  // completers or the subscription itself.
  ~ControllerCore() {
    auto subs = std::move(subscribers);
    for (auto& s : subs) {
      // With the link cut, detach() doesn't come back through remove(), so onCancel is not run on
      // destruction.
      s->controller.reset();
      s->detach();
    }
  }

  void send(StreamEvent<T> event) {
    if (!broadcast && subscribers.empty()) {
      // Events are kept only until the first listener comes. Once it has left, they are dropped.
      if (!listenedOnce) buffer.push_back(std::move(event));
      return;
    }
    auto targets = subscribers;  // a handler may subscribe or cancel meanwhile
    for (auto& s : targets) s->enqueue(event, sync);
  }

  std::shared_ptr<SubscriptionCore<T>> listen() {
    if (!broadcast && listenedOnce) throw std::logic_error("stream has already been listened to");
    listenedOnce = true;
    auto sub = std::make_shared<SubscriptionCore<T>>();
    sub->controller = this->weak_from_this();
    subscribers.push_back(sub);
    return sub;
  }

  // After the handlers are set: replay what waited, tell the producer.
  void started(const std::shared_ptr<SubscriptionCore<T>>& sub) {
    auto waiting = std::move(buffer);
    // Replayed through a microtask even on a sync controller, so no handler runs inside started().
    for (auto& e : waiting) sub->enqueue(std::move(e), false);
    if (closed && broadcast) sub->enqueue(StreamDone{}, false);
    // Runs when this is the sole subscriber, so a broadcast producer can be started again after
    // everyone has left and onCancel has stopped it.
    if (onListen && subscribers.size() == 1) onListen();
  }

  void remove(SubscriptionCore<T>* sub) {
    auto it = std::find_if(subscribers.begin(), subscribers.end(), [&](auto& s) { return s.get() == sub; });
    if (it == subscribers.end()) return;
    subscribers.erase(it);
    if (subscribers.empty() && onCancel) onCancel();
  }
};

template <class T>
void SubscriptionCore<T>::cancel() {
  if (!cancelled) detach();
}

}  // namespace tk::detail
