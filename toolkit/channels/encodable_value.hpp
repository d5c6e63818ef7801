#pragma once

#include <tl/expected.hpp>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/base/json.hpp"

namespace tk {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;

// A map as the codec carries it: any value may be a key, and entries keep their
// order, so that decoding and encoding again gives the same bytes. Inserting an
// existing key replaces its value in place. Declared here because it and
// EncodableValue contain each other.
class EncodableMap {
 public:
  using Entry = std::pair<EncodableValue, EncodableValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  EncodableMap() = default;
  EncodableMap(std::initializer_list<Entry> entries);

  [[nodiscard]] std::size_t size() const noexcept;
  [[nodiscard]] bool empty() const noexcept;
  [[nodiscard]] const_iterator begin() const noexcept { return _entries.begin(); }
  [[nodiscard]] const_iterator end() const noexcept { return _entries.end(); }

  // Null when absent.
  [[nodiscard]] const EncodableValue* find(const EncodableValue& key) const;
  // Throws std::out_of_range when absent.
  [[nodiscard]] const EncodableValue& at(const EncodableValue& key) const;
  [[nodiscard]] bool contains(const EncodableValue& key) const { return find(key) != nullptr; }
  void insertOrAssign(EncodableValue key, EncodableValue value);
  // Appends without looking for the key: for decoding, where the order is the message's.
  void append(EncodableValue key, EncodableValue value);
  bool erase(const EncodableValue& key);

  // Same keys with equal values, in any order.
  friend bool operator==(const EncodableMap& a, const EncodableMap& b);

 private:
  std::vector<Entry> _entries;
};

// A value the standard codec can carry: null, bool, 32- and 64-bit integers,
// double, UTF-8 string, byte / int32 / int64 / float32 / float64 arrays, list and
// map. Built from plain C++ values; an integer becomes int32 when it fits and
// int64 otherwise, as the codec writes integers.
class EncodableValue {
 public:
  using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                               std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                               std::vector<float>, std::vector<double>, EncodableList, EncodableMap>;

  EncodableValue() = default;
  EncodableValue(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  // Only a real bool: a pointer must not quietly become one.
  template <class B>
    requires std::same_as<B, bool>
  EncodableValue(B value) : _value(value) {}  // NOLINT(google-explicit-constructor)
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char8_t>)
  EncodableValue(I value) : _value(narrowest(value)) {}  // NOLINT(google-explicit-constructor)
  EncodableValue(double value) : _value(value) {}        // NOLINT(google-explicit-constructor)
  EncodableValue(float value) : _value(static_cast<double>(value)) {}  // NOLINT(google-explicit-constructor)
  EncodableValue(const char* value) : _value(std::string(value)) {}    // NOLINT(google-explicit-constructor)
  EncodableValue(std::string value) : _value(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  EncodableValue(std::string_view value) : _value(std::string(value)) {}  // NOLINT(google-explicit-constructor)
  EncodableValue(std::vector<std::uint8_t> value) : _value(std::move(value)) {}  // NOLINT
  EncodableValue(std::vector<std::int32_t> value) : _value(std::move(value)) {}  // NOLINT
  EncodableValue(std::vector<std::int64_t> value) : _value(std::move(value)) {}  // NOLINT
  EncodableValue(std::vector<float> value) : _value(std::move(value)) {}         // NOLINT
  EncodableValue(std::vector<double> value) : _value(std::move(value)) {}        // NOLINT
  EncodableValue(EncodableList value) : _value(std::move(value)) {}              // NOLINT
  EncodableValue(EncodableMap value) : _value(std::move(value)) {}               // NOLINT

  // A 64-bit integer kept 64 bits wide even when it would fit in 32.
  static EncodableValue int64(std::int64_t value) {
    EncodableValue v;
    v._value = value;
    return v;
  }

  // Numbers become int32 / int64 / double, arrays lists, objects maps with string
  // keys (in the object's order), binary values byte arrays.
  static EncodableValue fromJson(const nlohmann::json& json);
  static EncodableValue fromJson(const nlohmann::ordered_json& json);
  // Typed arrays become JSON arrays. Fails for a map with a key that is not a
  // string, and for a NaN or infinite double, which JSON cannot hold.
  [[nodiscard]] tl::expected<nlohmann::ordered_json, std::string> toJson() const;

  [[nodiscard]] const Variant& variant() const noexcept { return _value; }
  [[nodiscard]] bool isNull() const noexcept { return std::holds_alternative<std::monostate>(_value); }
  template <class T>
  [[nodiscard]] bool is() const noexcept {
    return std::holds_alternative<T>(_value);
  }
  // Throws std::bad_variant_access for another type.
  template <class T>
  [[nodiscard]] const T& get() const {
    return std::get<T>(_value);
  }
  template <class T>
  [[nodiscard]] const T* getIf() const noexcept {
    return std::get_if<T>(&_value);
  }
  // The value of an int32 or an int64; nullopt for anything else.
  [[nodiscard]] std::optional<std::int64_t> asInt() const noexcept;
  // The text of a string; nullopt for anything else.
  [[nodiscard]] std::optional<std::string> asString() const;

  // A short readable form for logs and test failures: null, true, 3, 3L (int64),
  // 1.5, "text", u8[1, 2], [..], {k: v}.
  [[nodiscard]] std::string debugString() const;

  // Same type and value, except that int32 and int64 compare by value.
  friend bool operator==(const EncodableValue& a, const EncodableValue& b);

 private:
  template <class I>
  static Variant narrowest(I value) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw std::out_of_range("integer too large for a 64-bit signed value");
      }
    }
    if (std::in_range<std::int32_t>(value)) return static_cast<std::int32_t>(value);
    return static_cast<std::int64_t>(value);
  }

  Variant _value;
};

inline std::size_t EncodableMap::size() const noexcept { return _entries.size(); }
inline bool EncodableMap::empty() const noexcept { return _entries.empty(); }

std::ostream& operator<<(std::ostream& out, const EncodableValue& value);

}  // namespace tk
