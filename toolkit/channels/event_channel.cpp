/*
 * Carries a stream of events over a channel, in both roles. The producing side answers "listen"
 * and "cancel" calls and sends its events through an EventSink as envelopes, with an empty message
 * for the end. The receiving side offers a broadcast stream that installs a message handler and
 * calls "listen" when listening starts, then removes the handler and calls "cancel" when it stops.
 * Copies of a sink share one state, so switching one off silences them all.
 */
#include "toolkit/channels/event_channel.hpp"

#include "toolkit/async/stream_controller.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/message_codec_exception.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/standard_method_codec.hpp"

namespace tk {

// The messenger is held weakly, so a sink that a producer keeps does not keep the connection
// alive.
EventSink::EventSink(std::weak_ptr<BinaryMessenger> messenger, std::string channel)
    : _state(std::make_shared<State>(State{std::move(messenger), std::move(channel)})) {}

void EventSink::success(EncodableValue event) const { send(StandardMethodCodec::encodeSuccessEnvelope(event)); }

void EventSink::error(std::string code, std::optional<std::string> message, EncodableValue details) const {
  send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void EventSink::endOfStream() const {
  // The end marker must go out before the flag is cleared, since send drops everything from an
  // inactive sink.
  send({});
  _state->active = false;
}

bool EventSink::isActive() const noexcept { return _state->active; }

void EventSink::deactivate() const noexcept { _state->active = false; }

// Late events are dropped silently once the sink has been ended, cancelled or replaced, or the
// messenger is gone, so a producer need not check before sending.
void EventSink::send(ByteBuffer message) const {
  if (!_state->active) return;
  auto messenger = _state->messenger.lock();
  if (!messenger) return;
  messenger->send(_state->channel, std::move(message)).ignore();
}

namespace {

// Rethrows to recover the type: a PlatformException keeps its code, message and details, and
// anything else goes out under the code "error", with its text if it has one.
ByteBuffer errorAnswer(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const PlatformException& e) {
    return StandardMethodCodec::encodeErrorEnvelope(e.code(), e.message(), e.details());
  } catch (const std::exception& e) {
    return StandardMethodCodec::encodeErrorEnvelope("error", std::string(e.what()), {});
  } catch (...) {
    return StandardMethodCodec::encodeErrorEnvelope("error", std::nullopt, {});
  }
}

// Shared by pointer, because the std::function that uses it may be copied and the copies must see
// the same current sink.
struct Producer {
  StreamHandler handler;
  std::optional<EventSink> sink;  // the current listener's

  void stopCurrent(const EncodableValue& arguments) {
    if (!sink) return;
    // The sink is switched off and cleared before onCancel runs: events sent from inside onCancel
    // are dropped, and if it throws, no listener is left behind.
    sink->deactivate();
    sink.reset();
    if (handler.onCancel) handler.onCancel(arguments);
  }
};

}  // namespace

void EventChannel::setStreamHandler(StreamHandler handler) const {
  if (!handler.onListen) {
    _messenger->setMessageHandler(_name, nullptr);
    return;
  }
  auto producer = std::make_shared<Producer>(Producer{std::move(handler), std::nullopt});
  std::weak_ptr<BinaryMessenger> messenger = _messenger;  // the messenger keeps this handler
  _messenger->setMessageHandler(_name, [producer, messenger, name = _name](ByteBuffer message, BinaryReply reply) {
    auto call = StandardMethodCodec::decodeMethodCall(message);
    if (!call) {
      Log::console("[Channels] undecodable call on {}: {}", name, call.error());
      reply(std::nullopt);
      return;
    }
    if (call->method == "listen") {
      try {
        // A second listen without a cancel replaces the first listener.
        producer->stopCurrent({});
        EventSink sink(messenger, name);
        // Stored before onListen runs, so that the catch below can switch the sink off if onListen
        // throws after handing out copies.
        producer->sink = sink;
        producer->handler.onListen(call->arguments, sink);
        reply(StandardMethodCodec::encodeSuccessEnvelope({}));
      } catch (...) {
        // The sink is already empty when the exception came from the onCancel of the replaced
        // listener; the new listener is then refused with that error.
        if (producer->sink) producer->sink->deactivate();
        producer->sink.reset();
        reply(errorAnswer(std::current_exception()));
      }
    } else if (call->method == "cancel") {
      if (!producer->sink) {
        reply(StandardMethodCodec::encodeErrorEnvelope("error", std::string("No active stream to cancel"), {}));
        return;
      }
      try {
        producer->stopCurrent(call->arguments);
        reply(StandardMethodCodec::encodeSuccessEnvelope({}));
      } catch (...) {
        reply(errorAnswer(std::current_exception()));
      }
    } else {
      reply(std::nullopt);
    }
  });
}

Stream<EncodableValue> EventChannel::receiveBroadcastStream(EncodableValue arguments) const {
  auto controller = StreamController<EncodableValue>::broadcast();
  const MethodChannel methods(_name, _messenger);
  // The controller holds this callback, so a strong reference to it in here would be a cycle that
  // is never freed.
  controller.setOnListen([weak = controller.weak(), methods, arguments] {
    auto live = weak.lock();
    if (!live) return;
    // While someone listens, the messenger's handler keeps the controller alive.
    methods.messenger()->setMessageHandler(methods.name(), [controller = *live](ByteBuffer message,
                                                                               BinaryReply reply) mutable {
      // Answered at once, since an event has no result and the sink ignores the reply.
      reply(std::nullopt);
      if (controller.isClosed()) return;
      // Tested before decoding, because the end marker is not an envelope.
      if (message.empty()) {
        controller.close();
        return;
      }
      auto envelope = StandardMethodCodec::decodeEnvelope(message);
      if (!envelope) {
        controller.addError(std::make_exception_ptr(MessageCodecException(envelope.error())));
      } else if (auto* error = std::get_if<PlatformException>(&*envelope)) {
        // An error event does not end the stream; later events still arrive.
        controller.addError(std::make_exception_ptr(*error));
      } else {
        controller.add(std::get<EncodableValue>(std::move(*envelope)));
      }
    });
    // Called only after the handler is in place, because the producer may send events from inside
    // its onListen, before it answers this call.
    auto started = methods.invokeMethod("listen", arguments);
    // The callback is given no result, so it captures the future itself and calls get to bring the
    // exception back.
    started.onComplete([started, weak, name = methods.name()] {
      if (!started.hasError()) return;
      auto controller = weak.lock();
      if (!controller || controller->isClosed()) return;
      try {
        started.get();
      } catch (const PlatformException& e) {
        controller->addError(std::make_exception_ptr(e));
      } catch (const std::exception& e) {
        controller->addError(std::make_exception_ptr(
            PlatformException("error", "while activating platform stream on channel " + name + ": " + e.what())));
      }
    });
  });
  controller.setOnCancel([methods, arguments] {
    // Removing the handler first keeps late events from the stream and releases the handler's
    // strong reference to the controller.
    methods.messenger()->setMessageHandler(methods.name(), nullptr);
    auto stopped = methods.invokeMethod("cancel", arguments);
    stopped.onComplete([stopped, name = methods.name()] {
      if (!stopped.hasError()) return;
      try {
        stopped.get();
      } catch (const std::exception& e) {
        // Nobody is listening any more, so the failure goes to the log and not into the stream.
        Log::console("[Channels] cancelling the stream of {} failed: {}", name, e.what());
      }
    });
  });
  return controller.stream();
}

}  // namespace tk
