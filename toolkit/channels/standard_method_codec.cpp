/*
 * Frames method calls and their replies as standard-codec values laid end to end in one buffer.
 * Encoding appends each part to the same ByteBuffer, and decoding takes the parts in the same
 * order through a single Reader, which keeps padding counted from the buffer's first byte on both
 * sides. Errors from the value codec are passed on as they are; values that decode but have the
 * wrong shape give an "Invalid" message.
 */
#include "toolkit/channels/standard_method_codec.hpp"

#include "toolkit/channels/standard_message_codec.hpp"

namespace tk {

namespace {

tl::unexpected<std::string> invalid(std::string_view why) { return tl::make_unexpected(std::string(why)); }

// A string, or null when the value is null; nullopt in the outer optional for
// anything else.
std::optional<std::optional<std::string>> optionalString(const EncodableValue& value) {
  // The inner type is spelled out on purpose: a bare nullopt would empty the outer optional and
  // report null as a wrong type.
  if (value.isNull()) return std::optional<std::string>();
  if (const auto* text = value.getIf<std::string>()) return std::optional<std::string>(*text);
  return std::nullopt;
}

}  // namespace

ByteBuffer StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  ByteBuffer out;
  StandardMessageCodec::writeValue(out, EncodableValue(call.method));
  StandardMessageCodec::writeValue(out, call.arguments);
  return out;
}

tl::expected<MethodCall, std::string> StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes) {
  StandardMessageCodec::Reader reader(bytes);
  auto method = reader.readValue();
  if (!method) return tl::make_unexpected(method.error());
  auto arguments = reader.readValue();
  if (!arguments) return tl::make_unexpected(arguments.error());
  // The shape is checked after both values are read, so a truncated call reports the codec's more
  // precise error.
  const auto* name = method->getIf<std::string>();
  if (name == nullptr || !reader.atEnd()) return invalid("Invalid method call");
  return MethodCall{*name, std::move(*arguments)};
}

ByteBuffer StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) {
  // The marker byte counts towards alignment: a double result has its type at offset 1, six zeros,
  // and its data at offset 8.
  ByteBuffer out{0};
  StandardMessageCodec::writeValue(out, result);
  return out;
}

ByteBuffer StandardMethodCodec::encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                                    const EncodableValue& details) {
  ByteBuffer out{1};
  StandardMessageCodec::writeValue(out, EncodableValue(code));
  // A missing message is still written, as null, because the decoder finds the fields by position.
  StandardMessageCodec::writeValue(out, message ? EncodableValue(*message) : EncodableValue());
  StandardMessageCodec::writeValue(out, details);
  return out;
}

tl::expected<StandardMethodCodec::Envelope, std::string> StandardMethodCodec::decodeEnvelope(
    std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return invalid("Expected envelope, got nothing");
  // Starts at 1 over the whole buffer rather than over a subspan, which would shift the origin
  // that padding is counted from.
  StandardMessageCodec::Reader reader(bytes, 1);
  if (bytes[0] == 0) {
    auto result = reader.readValue();
    if (!result) return tl::make_unexpected(result.error());
    if (!reader.atEnd()) return invalid("Invalid envelope");
    return Envelope(std::move(*result));
  }
  if (bytes[0] != 1) return invalid("Invalid envelope");
  auto code = reader.readValue();
  if (!code) return tl::make_unexpected(code.error());
  auto message = reader.readValue();
  if (!message) return tl::make_unexpected(message.error());
  auto details = reader.readValue();
  if (!details) return tl::make_unexpected(details.error());
  EncodableValue stacktrace;
  // Without a fourth value stacktrace stays null, which optionalString accepts as no trace.
  if (!reader.atEnd()) {
    auto trace = reader.readValue();
    if (!trace) return tl::make_unexpected(trace.error());
    stacktrace = std::move(*trace);
  }
  const auto* codeText = code->getIf<std::string>();
  const auto messageText = optionalString(*message);
  const auto traceText = optionalString(stacktrace);
  // An empty outer optional means a wrong type and is refused, while an empty inner one is a
  // legitimate null.
  if (codeText == nullptr || !messageText || !traceText || !reader.atEnd()) return invalid("Invalid envelope");
  return Envelope(PlatformException(*codeText, *messageText, std::move(*details), *traceText));
}

}  // namespace tk
