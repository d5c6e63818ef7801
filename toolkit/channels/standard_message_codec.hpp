#pragma once

#include <tl/expected.hpp>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "toolkit/channels/byte_buffer.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace tk {

// The toolkit's standard binary message format. Each value is a type byte and
// its data: 0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64, 7 UTF-8 string,
// 8 uint8 array, 9 int32 array, 10 int64 array, 11 float64 array, 12 list, 13 map,
// 14 float32 array. Numbers are little-endian. Lengths use the short form: below
// 254 one byte; 254 then a uint16; 255 then a uint32. A float64 and the data of
// int32, int64, float32 and float64 arrays start at a multiple of their element
// size counted from the start of the message, with zero bytes as padding.
// An int32 value is written as int32 and an int64 value as int64, whatever its
// magnitude, so that decoding and encoding again reproduces the bytes.
class StandardMessageCodec {
 public:
  static ByteBuffer encodeMessage(const EncodableValue& value);
  // The whole buffer must be one value: trailing bytes are an error.
  static tl::expected<EncodableValue, std::string> decodeMessage(std::span<const std::uint8_t> bytes);

  // Parts for codecs built on this one (method calls, envelopes).
  static void writeValue(ByteBuffer& out, const EncodableValue& value);

  // Reads values one after another from a buffer.
  class Reader {
   public:
    // Starts reading at `start`; alignment still counts from the start of `bytes`.
    explicit Reader(std::span<const std::uint8_t> bytes, std::size_t start = 0)
        : _bytes(bytes), _position(std::min(start, bytes.size())) {}
    tl::expected<EncodableValue, std::string> readValue();
    [[nodiscard]] bool atEnd() const noexcept { return _position == _bytes.size(); }

   private:
    tl::expected<EncodableValue, std::string> readValueOfType(std::uint8_t type, int depth);
    tl::expected<EncodableValue, std::string> readNested(int depth);
    tl::expected<std::uint32_t, std::string> readSize();
    bool align(std::size_t alignment);
    bool has(std::size_t count) const noexcept { return _bytes.size() - _position >= count; }
    template <class T>
    tl::expected<std::vector<T>, std::string> readArray(bool aligned);

    std::span<const std::uint8_t> _bytes;
    std::size_t _position = 0;
  };
};

}  // namespace tk
