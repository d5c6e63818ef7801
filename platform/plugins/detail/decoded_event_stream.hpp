#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/async/stream_controller.hpp"
#include "toolkit/async/stream_subscription.hpp"
#include "toolkit/channels/event_channel.hpp"

namespace platform::plugins::detail {

// One event channel as a broadcast stream of typed events, shared by every
// listener: the channel is listened to while someone listens here, once
// however many they are (a second "listen" on the channel would take the
// events from the first). An event `decode` throws for arrives as an error.
// With `kDropRepeats`, an event equal to the one delivered before it is dropped
// (a new listening of the channel starts afresh).
template <class T, bool kDropRepeats = false>
class DecodedEventStream {
 public:
  using Decode = std::function<T(const tk::EncodableValue&)>;

  DecodedEventStream(const tk::EventChannel& channel, Decode decode)
      : _controller(tk::StreamController<T>::broadcast()) {
    auto source = std::make_shared<Source>(
        Source{channel.receiveBroadcastStream(), std::move(decode), {}, std::make_shared<std::optional<T>>()});
    _controller.setOnListen([weak = _controller.weak(), source] {
      source->subscription = source->events.listen(
          [weak, decode = source->decode, last = source->last](const tk::EncodableValue& event) {
            auto controller = weak.lock();
            if (!controller) return;
            std::optional<T> value;
            try {
              value.emplace(decode(event));
            } catch (...) {
              controller->addError(std::current_exception());
              return;
            }
            if constexpr (kDropRepeats) {
              if (*last == *value) return;
              *last = *value;
            }
            controller->add(std::move(*value));
          },
          [weak](std::exception_ptr error) {
            if (auto controller = weak.lock()) controller->addError(std::move(error));
          });
    });
    _controller.setOnCancel([source] {
      source->subscription.cancel();
      source->last->reset();
    });
  }

  [[nodiscard]] tk::Stream<T> stream() const { return _controller.stream(); }

 private:
  struct Source {
    tk::Stream<tk::EncodableValue> events;
    Decode decode;
    tk::StreamSubscription<tk::EncodableValue> subscription;
    // The last event delivered, with kDropRepeats.
    std::shared_ptr<std::optional<T>> last;
  };

  tk::StreamController<T> _controller;
};

}  // namespace platform::plugins::detail
