/*
 * Turns an EncodableValue tree into tagged bytes and back. Writing visits the value's variant and
 * recurses through writeValue for lists and maps. Reading goes from readValue to readNested, which
 * checks the depth and takes the type byte, and on to readValueOfType, which calls readNested
 * again for the contents of containers. The read position is the Reader's only changing state and
 * moves only forward. Malformed input comes back as an error string, while a length too large to
 * write throws. Padding on both sides is counted from the start of the buffer, so a message must
 * be written and read from the same origin.
 */
#include "toolkit/channels/standard_message_codec.hpp"

#include <unicode/utf8.h>

#include <bit>
#include <limits>
#include <stdexcept>

namespace tk {

namespace {

// These numbers are the wire format itself, so changing one breaks messages already encoded. The
// value 5 has no entry, and the reader rejects it as an unknown type byte.
enum Type : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Deeper nesting than any real message has; it stops a hostile message from
// exhausting the stack.
constexpr int kMaxDepth = 512;

// Copies the bits into an unsigned integer of the same width and emits them lowest byte first, so
// floats and integers share one path and the host's own byte order does not matter. The uint16 300
// (0x012C) goes out as 2C 01. T must be 2, 4 or 8 bytes wide: a single byte would fail to compile
// in bit_cast, which is why writeArray handles bytes separately.
template <class T>
void putLittleEndian(ByteBuffer& out, T value) {
  using U = std::make_unsigned_t<
      std::conditional_t<sizeof(T) == 8, std::int64_t, std::conditional_t<sizeof(T) == 4, std::int32_t, std::int16_t>>>;
  const auto bits = std::bit_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Reverses putLittleEndian. It assembles the value byte by byte, so p need not be aligned in
// memory, but the caller must have checked that sizeof(T) bytes are there. Each byte is widened to
// U before the shift, because shifting a plain int by 32 or more would be undefined for 8-byte
// types.
template <class T>
T getLittleEndian(const std::uint8_t* p) {
  using U = std::make_unsigned_t<
      std::conditional_t<sizeof(T) == 8, std::int64_t, std::conditional_t<sizeof(T) == 4, std::int32_t, std::int16_t>>>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
  return std::bit_cast<T>(bits);
}

void writeSize(ByteBuffer& out, std::size_t size) {
  // 254 and 255 are markers, so 253 is the largest length that fits in one byte. 253 becomes FD,
  // 254 becomes FE FE 00, and 70000 (0x11170) becomes FF 70 11 01 00.
  if (size < 254) {
    out.push_back(static_cast<std::uint8_t>(size));
  } else if (size <= 0xffff) {
    out.push_back(254);
    putLittleEndian(out, static_cast<std::uint16_t>(size));
  } else if (size <= 0xffffffffU) {
    out.push_back(255);
    putLittleEndian(out, static_cast<std::uint32_t>(size));
  } else {
    throw std::length_error("value too large for the standard codec");
  }
}

// Pads relative to the start of out, so out must hold the message from its first byte. With 9
// bytes written and an alignment of 8, seven zeros follow; with 16 written, none.
void writeAlignment(ByteBuffer& out, std::size_t alignment) {
  while (out.size() % alignment != 0) out.push_back(0);
}

template <class T>
void writeArray(ByteBuffer& out, std::uint8_t type, const std::vector<T>& items) {
  out.push_back(type);
  writeSize(out, items.size());
  // The padding comes after the length and is written even for an empty array. readArray skips it
  // under the same conditions, so the two must change together.
  if constexpr (sizeof(T) > 1) writeAlignment(out, sizeof(T));
  out.reserve(out.size() + items.size() * sizeof(T));
  for (const auto& item : items) {
    if constexpr (sizeof(T) == 1) {
      out.push_back(item);
    } else {
      putLittleEndian(out, item);
    }
  }
}

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
  const auto* s = bytes.data();
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    // U8_NEXT advances i past one code point and sets c negative for an ill-formed or cut-off
    // sequence. Empty input never enters the loop and counts as valid.
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

tl::unexpected<std::string> corrupted(std::string_view why) {
  return tl::make_unexpected("Message corrupted: " + std::string(why));
}

}  // namespace

void StandardMessageCodec::writeValue(ByteBuffer& out, const EncodableValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.push_back(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          out.push_back(kInt32);
          putLittleEndian(out, v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          out.push_back(kInt64);
          putLittleEndian(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
          out.push_back(kFloat64);
          // The type byte goes first and the padding after it: a lone double has its type at
          // offset 0, seven zeros, and its data at offset 8, 16 bytes in all.
          writeAlignment(out, 8);
          putLittleEndian(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.push_back(kString);
          // The length counts bytes, not characters: "é" in UTF-8 is written with length 2.
          writeSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          writeArray(out, kUint8List, v);
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
          writeArray(out, kInt32List, v);
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
          writeArray(out, kInt64List, v);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          writeArray(out, kFloat32List, v);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          writeArray(out, kFloat64List, v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          out.push_back(kList);
          writeSize(out, v.size());
          for (const auto& item : v) writeValue(out, item);
        } else {
          // Makes a newly added variant alternative fail to compile here instead of being written
          // as a map.
          static_assert(std::is_same_v<T, EncodableMap>);
          out.push_back(kMap);
          writeSize(out, v.size());
          // The size above counts pairs, not values, and each key directly precedes its item; the
          // reader relies on both.
          for (const auto& [key, item] : v) {
            writeValue(out, key);
            writeValue(out, item);
          }
        }
      },
      value.variant());
}

ByteBuffer StandardMessageCodec::encodeMessage(const EncodableValue& value) {
  ByteBuffer out;
  writeValue(out, value);
  return out;
}

tl::expected<EncodableValue, std::string> StandardMessageCodec::decodeMessage(std::span<const std::uint8_t> bytes) {
  Reader reader(bytes);
  auto value = reader.readValue();
  // Checked only after a successful read, so an earlier decoding error is returned rather than
  // replaced by this one.
  if (value && !reader.atEnd()) return corrupted("unexpected bytes after the value");
  return value;
}

tl::expected<EncodableValue, std::string> StandardMessageCodec::Reader::readValue() { return readNested(0); }

tl::expected<EncodableValue, std::string> StandardMessageCodec::Reader::readNested(int depth) {
  // The outermost value has depth 0 and each list or map adds one for its contents, so a value at
  // depth 512 is still read and one at 513 is refused.
  if (depth > kMaxDepth) return corrupted("nesting too deep");
  if (!has(1)) return corrupted("value expected, end of message found");
  const auto type = _bytes[_position++];
  return readValueOfType(type, depth);
}

tl::expected<std::uint32_t, std::string> StandardMessageCodec::Reader::readSize() {
  if (!has(1)) return corrupted("length expected, end of message found");
  const auto first = _bytes[_position++];
  // Anything below 254 is the length itself; 254 and 255 announce a uint16 or a uint32 that
  // follows.
  if (first < 254) return first;
  if (first == 254) {
    if (!has(2)) return corrupted("truncated length");
    const auto size = getLittleEndian<std::uint16_t>(&_bytes[_position]);
    _position += 2;
    return size;
  }
  if (!has(4)) return corrupted("truncated length");
  const auto size = getLittleEndian<std::uint32_t>(&_bytes[_position]);
  _position += 4;
  return size;
}

bool StandardMessageCodec::Reader::align(std::size_t alignment) {
  // The outer modulo turns a full step into none. For alignment 8, position 9 gives (8 - 1) % 8 =
  // 7, while position 16 gives (8 - 0) % 8 = 0 rather than 8.
  const auto padding = (alignment - _position % alignment) % alignment;
  if (!has(padding)) return false;
  _position += padding;
  return true;
}

// Reads the length, then any padding, then the elements, in the order writeArray emits them. Only
// byte arrays pass aligned as false, since single bytes need no padding.
template <class T>
tl::expected<std::vector<T>, std::string> StandardMessageCodec::Reader::readArray(bool aligned) {
  const auto size = readSize();
  if (!size) return tl::make_unexpected(size.error());
  if (aligned && !align(sizeof(T))) return corrupted("truncated padding");
  // The length is checked against what is left before anything is allocated.
  if (!has(static_cast<std::size_t>(*size) * sizeof(T))) return corrupted("array longer than the message");
  std::vector<T> items;
  items.reserve(*size);
  for (std::uint32_t i = 0; i < *size; ++i) {
    if constexpr (sizeof(T) == 1) {
      items.push_back(_bytes[_position]);
    } else {
      items.push_back(getLittleEndian<T>(&_bytes[_position]));
    }
    _position += sizeof(T);
  }
  return items;
}

tl::expected<EncodableValue, std::string> StandardMessageCodec::Reader::readValueOfType(std::uint8_t type,
                                                                                        int depth) {
  // Wraps a decoded array in an EncodableValue, or passes its error text on under the other result
  // type.
  const auto asValue = [](auto&& result) -> tl::expected<EncodableValue, std::string> {
    if (!result) return tl::make_unexpected(result.error());
    return EncodableValue(std::move(*result));
  };
  switch (type) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32: {
      if (!has(4)) return corrupted("truncated int32");
      const auto v = getLittleEndian<std::int32_t>(&_bytes[_position]);
      _position += 4;
      return EncodableValue(v);
    }
    case kInt64: {
      if (!has(8)) return corrupted("truncated int64");
      const auto v = getLittleEndian<std::int64_t>(&_bytes[_position]);
      _position += 8;
      // Built through int64 so that a small number such as 5 keeps its 64-bit type and is encoded
      // again with the same type byte.
      return EncodableValue::int64(v);
    }
    case kFloat64: {
      // The order matters: has(8) must measure what is left after the padding has been skipped.
      if (!align(8) || !has(8)) return corrupted("truncated float64");
      const auto v = getLittleEndian<double>(&_bytes[_position]);
      _position += 8;
      return EncodableValue(v);
    }
    case kString: {
      const auto size = readSize();
      if (!size) return tl::make_unexpected(size.error());
      if (!has(*size)) return corrupted("string longer than the message");
      const auto text = _bytes.subspan(_position, *size);
      if (!isValidUtf8(text)) return corrupted("string is not valid UTF-8");
      _position += *size;
      return EncodableValue(std::string(text.begin(), text.end()));
    }
    case kUint8List:
      return asValue(readArray<std::uint8_t>(false));
    case kInt32List:
      return asValue(readArray<std::int32_t>(true));
    case kInt64List:
      return asValue(readArray<std::int64_t>(true));
    case kFloat32List:
      return asValue(readArray<float>(true));
    case kFloat64List:
      return asValue(readArray<double>(true));
    case kList: {
      const auto size = readSize();
      if (!size) return tl::make_unexpected(size.error());
      if (!has(*size)) return corrupted("list longer than the message");  // each item takes a byte at least
      EncodableList list;
      // The check above limits the count to the number of bytes left, so a short message cannot
      // trigger a huge reservation.
      list.reserve(*size);
      for (std::uint32_t i = 0; i < *size; ++i) {
        auto item = readNested(depth + 1);
        if (!item) return item;
        list.push_back(std::move(*item));
      }
      return EncodableValue(std::move(list));
    }
    case kMap: {
      const auto size = readSize();
      if (!size) return tl::make_unexpected(size.error());
      // Each entry needs at least one byte for its key and one for its value. The count is widened
      // before doubling so that, with a 64-bit size_t, 0x80000000 does not wrap to 0 and pass the
      // check.
      if (!has(static_cast<std::size_t>(*size) * 2)) return corrupted("map longer than the message");
      EncodableMap map;
      for (std::uint32_t i = 0; i < *size; ++i) {
        // Key and value are read in separate statements because C++ leaves the evaluation order of
        // function arguments open, and the key comes first in the buffer.
        auto key = readNested(depth + 1);
        if (!key) return key;
        auto value = readNested(depth + 1);
        if (!value) return value;
        map.append(std::move(*key), std::move(*value));
      }
      return EncodableValue(std::move(map));
    }
    default:
      // An unknown type gives no length to skip by, so reading cannot continue past it.
      return corrupted("unknown type byte " + std::to_string(type));
  }
}

}  // namespace tk
