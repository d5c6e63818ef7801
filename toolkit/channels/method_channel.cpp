/*
 * Carries method calls over a binary messenger in both directions. Calling encodes the call,
 * awaits the answer and turns it into a value or an exception; handling decodes the call, runs the
 * handler and encodes its outcome. answerFor mirrors invoke: what a handler throws becomes an
 * absent answer or an error envelope, from which the calling side raises its own exception.
 */
#include "toolkit/channels/method_channel.hpp"

#include "toolkit/base/logger.hpp"
#include "toolkit/channels/message_codec_exception.hpp"
#include "toolkit/channels/standard_method_codec.hpp"

namespace tk {

namespace {

// A coroutine of its own, with everything by value: the channel that started it
// may be gone by the time the answer comes.
Future<EncodableValue> invoke(std::shared_ptr<BinaryMessenger> messenger, std::string channel, MethodCall call) {
  auto answer = co_await messenger->send(channel, StandardMethodCodec::encodeMethodCall(call));
  // No bytes at all means nobody handled the call, unlike an envelope holding null, which is a
  // successful result.
  if (!answer) {
    throw MissingPluginException("No implementation found for method " + call.method + " on channel " + channel);
  }
  auto envelope = StandardMethodCodec::decodeEnvelope(*answer);
  if (!envelope) throw MessageCodecException(envelope.error());
  if (auto* error = std::get_if<PlatformException>(&*envelope)) throw *error;
  co_return std::get<EncodableValue>(std::move(*envelope));
}

// What a failed handler answers; nullopt for "not implemented".
std::optional<ByteBuffer> answerFor(std::exception_ptr error) {
  // Both channel exceptions derive from std::runtime_error, so they must be caught before
  // std::exception. A std::runtime_error("disk full") gives the code "error" and the message "disk
  // full".
  try {
    std::rethrow_exception(error);
  } catch (const MissingPluginException&) {
    return std::nullopt;
  } catch (const PlatformException& e) {
    return StandardMethodCodec::encodeErrorEnvelope(e.code(), e.message(), e.details());
  } catch (const std::exception& e) {
    return StandardMethodCodec::encodeErrorEnvelope("error", std::string(e.what()), {});
  } catch (...) {
    return StandardMethodCodec::encodeErrorEnvelope("error", std::nullopt, {});
  }
}

}  // namespace

Future<EncodableValue> MethodChannel::invokeMethod(std::string method, EncodableValue arguments) const {
  return invoke(_messenger, _name, MethodCall{std::move(method), std::move(arguments)});
}

void MethodChannel::setMethodCallHandler(std::nullptr_t) const { _messenger->setMessageHandler(_name, nullptr); }

void MethodChannel::setHandler(Handler handler) const {
  _messenger->setMessageHandler(
      _name, [handler = std::move(handler), name = _name](ByteBuffer message, BinaryReply reply) {
        auto call = StandardMethodCodec::decodeMethodCall(message);
        if (!call) {
          // Whoever sent it does not speak this codec: it could not read an error answer either.
          Log::console("[Channels] undecodable call on {}: {}", name, call.error());
          reply(std::nullopt);
          return;
        }
        // Optional so that the future can be made inside the try and used after it; this try
        // covers only handlers that throw before returning one.
        std::optional<Future<EncodableValue>> result;
        try {
          result.emplace(handler(std::move(*call)));
        } catch (...) {
          reply(answerFor(std::current_exception()));
          return;
        }
        // The callback owns a copy of the future, so it can read the outcome after this function
        // has returned. get() rethrows the stored error for answerFor to sort.
        result->onComplete([result = *result, reply = std::move(reply)]() mutable {
          if (result.hasError()) {
            try {
              result.get();
            } catch (...) {
              reply(answerFor(std::current_exception()));
            }
          } else {
            reply(StandardMethodCodec::encodeSuccessEnvelope(result.get()));
          }
        });
      });
}

}  // namespace tk
