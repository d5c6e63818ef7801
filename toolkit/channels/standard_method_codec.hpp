#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "toolkit/channels/byte_buffer.hpp"
#include "toolkit/channels/method_call.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace tk {

// Method calls and their answers over the standard message codec, all in one
// buffer (alignment counts from its start):
//   call:    method name (string value), then the arguments value;
//   success: byte 0, then the result value;
//   error:   byte 1, then code (string), message (string or null), details
//            and, when the sender adds one, a stack trace (string or null).
class StandardMethodCodec {
 public:
  // Either the result value or the error the other side answered with.
  using Envelope = std::variant<EncodableValue, PlatformException>;

  static ByteBuffer encodeMethodCall(const MethodCall& call);
  static tl::expected<MethodCall, std::string> decodeMethodCall(std::span<const std::uint8_t> bytes);

  static ByteBuffer encodeSuccessEnvelope(const EncodableValue& result);
  static ByteBuffer encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                        const EncodableValue& details);
  static tl::expected<Envelope, std::string> decodeEnvelope(std::span<const std::uint8_t> bytes);
};

}  // namespace tk
