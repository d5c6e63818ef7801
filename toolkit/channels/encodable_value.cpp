/*
 * Implements the value that channel messages are made of, its ordered map, and the conversions to
 * JSON and to readable text. Map lookups scan a vector of entries and rest on the equality of
 * EncodableValue, which in turn compares maps through find, so the two call each other for nested
 * data. The conversions walk the value recursively and treat each type it can hold in its own
 * branch.
 */
#include "toolkit/channels/encodable_value.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace tk {

// Goes through insertOrAssign, so a repeated key keeps its first position and takes its last
// value: a: 1, b: 2, a: 3 gives a: 3, b: 2.
EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) insertOrAssign(key, value);
}

// An int32 3 finds an entry stored under an int64 3, since integers compare by value. If append
// made duplicates, the first entry is the one found. The pointer goes into the entry vector, so
// inserting or erasing may leave it dangling.
const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
  return it == _entries.end() ? nullptr : &it->second;
}

const EncodableValue& EncodableMap::at(const EncodableValue& key) const {
  if (const auto* value = find(key)) return *value;
  throw std::out_of_range("no entry for key " + key.debugString());
}

void EncodableMap::insertOrAssign(EncodableValue key, EncodableValue value) {
  auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
  if (it != _entries.end()) {
    it->second = std::move(value);
  } else {
    _entries.emplace_back(std::move(key), std::move(value));
  }
}

// The caller must know that the key is new: a duplicate is stored, counted by size and hidden
// behind the first entry in find.
void EncodableMap::append(EncodableValue key, EncodableValue value) {
  _entries.emplace_back(std::move(key), std::move(value));
}

bool EncodableMap::erase(const EncodableValue& key) {
  auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
  if (it == _entries.end()) return false;
  // Later entries shift down one place, which keeps the order but costs time linear in their
  // number.
  _entries.erase(it);
  return true;
}

// Relies on unique keys in both maps: with equal sizes, finding each entry of one in the other is
// then enough, and no second pass is needed.
bool operator==(const EncodableMap& a, const EncodableMap& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const EncodableMap::Entry& e) {
    const auto* other = b.find(e.first);
    return other != nullptr && *other == e.second;
  });
}

namespace {

// A template because json and ordered_json are separate types with the same interface; the
// iteration order of the given type becomes the order of the map.
template <class Json>
EncodableValue fromJsonImpl(const Json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
    // The library's parser gives a discarded value for bad input when its exceptions are turned
    // off; it reads as null here.
    case nlohmann::json::value_t::discarded:
      return {};
    case nlohmann::json::value_t::boolean:
      return json.template get<bool>();
    case nlohmann::json::value_t::number_integer:
      // The integer constructor picks the width: 5 becomes an int32 and 3000000000 an int64.
      return json.template get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      const auto value = json.template get<std::uint64_t>();
      // Beyond int64 only a double can hold it, as a JSON reader would give.
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<double>(value);
      }
      // The check above has to come first, because the constructor throws std::out_of_range for
      // anything over 9223372036854775807.
      return value;
    }
    case nlohmann::json::value_t::number_float:
      return json.template get<double>();
    case nlohmann::json::value_t::string:
      return json.template get<std::string>();
    case nlohmann::json::value_t::binary:
      return std::vector<std::uint8_t>(json.get_binary().begin(), json.get_binary().end());
    case nlohmann::json::value_t::array: {
      EncodableList list;
      list.reserve(json.size());
      for (const auto& item : json) list.push_back(fromJsonImpl(item));
      return list;
    }
    case nlohmann::json::value_t::object: {
      EncodableMap map;
      // Keys of a JSON object are unique, so append can skip the scan that insertOrAssign would
      // make for each key.
      for (auto it = json.begin(); it != json.end(); ++it) map.append(it.key(), fromJsonImpl(it.value()));
      return map;
    }
  }
  return {};
}

// The JSON writer adds the quotes and escapes. Its replace handler puts U+FFFD in place of invalid
// UTF-8, where the default handler would throw, so logging a value with broken text still works.
std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The bytes 1 and 2 with the prefix "u8" give u8[1, 2]; fmt prints a uint8_t as a number, not as a
// character.
template <class T>
std::string joined(const std::vector<T>& items, std::string_view prefix) {
  std::string out(prefix);
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("{}", items[i]);
  }
  out += ']';
  return out;
}

template <class T>
nlohmann::ordered_json jsonArray(const std::vector<T>& items) {
  // Starting from array() makes an empty input come out as [], where a default-constructed value
  // would be null.
  auto array = nlohmann::ordered_json::array();
  for (const auto& item : items) array.push_back(item);
  return array;
}

}  // namespace

EncodableValue EncodableValue::fromJson(const nlohmann::json& json) { return fromJsonImpl(json); }
EncodableValue EncodableValue::fromJson(const nlohmann::ordered_json& json) { return fromJsonImpl(json); }

// An error in a nested value is returned at once and the partly built result dropped. Types are
// not all kept on a round trip: an int64 5 comes back from fromJson as an int32, and a byte array
// as a list of integers.
tl::expected<nlohmann::ordered_json, std::string> EncodableValue::toJson() const {
  using Json = nlohmann::ordered_json;
  using Result = tl::expected<Json, std::string>;
  return std::visit(
      [](const auto& v) -> Result {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return Json(nullptr);
        } else if constexpr (std::is_same_v<T, double>) {
          // The library would write a NaN or an infinity as null without notice, so it is refused
          // here.
          if (!std::isfinite(v)) return tl::make_unexpected(fmt::format("{} has no JSON form", v));
          return Json(v);
        } else if constexpr (std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<double>>) {
          for (auto x : v) {
            if (!std::isfinite(x)) return tl::make_unexpected(fmt::format("{} has no JSON form", x));
          }
          return jsonArray(v);
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>> ||
                             std::is_same_v<T, std::vector<std::int32_t>> ||
                             std::is_same_v<T, std::vector<std::int64_t>>) {
          return jsonArray(v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          auto array = Json::array();
          for (const auto& item : v) {
            auto json = item.toJson();
            if (!json) return json;
            array.push_back(std::move(*json));
          }
          return array;
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          auto object = Json::object();
          for (const auto& [key, value] : v) {
            const auto* name = key.template getIf<std::string>();
            if (name == nullptr) {
              // An integer key 3 gives "map key 3 is not a string".
              return tl::make_unexpected("map key " + key.debugString() + " is not a string");
            }
            auto json = value.toJson();
            if (!json) return json;
            object[*name] = std::move(*json);
          }
          return object;
        } else {
          // What remains is bool, int32, int64 and string, which the JSON type takes directly.
          return Json(v);
        }
      },
      _value);
}

// No conversion beyond widening: true and 3.0 both give nullopt.
std::optional<std::int64_t> EncodableValue::asInt() const noexcept {
  if (const auto* v = std::get_if<std::int32_t>(&_value)) return *v;
  if (const auto* v = std::get_if<std::int64_t>(&_value)) return *v;
  return std::nullopt;
}

std::optional<std::string> EncodableValue::asString() const {
  if (const auto* v = std::get_if<std::string>(&_value)) return *v;
  return std::nullopt;
}

std::string EncodableValue::debugString() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          return fmt::format("{}", v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          // The suffix shows the width, which equality ignores but the codec does not.
          return fmt::format("{}L", v);
        } else if constexpr (std::is_same_v<T, double>) {
          return fmt::format("{}", v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return quoted(v);
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          return joined(v, "u8");
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
          return joined(v, "i32");
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
          return joined(v, "i64");
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          return joined(v, "f32");
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          return joined(v, "f64");
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          std::string out = "[";
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ", ";
            out += v[i].debugString();
          }
          return out + "]";
        } else {
          std::string out = "{";
          bool first = true;
          for (const auto& [key, value] : v) {
            if (!first) out += ", ";
            first = false;
            out += key.debugString() + ": " + value.debugString();
          }
          return out + "}";
        }
      },
      _value);
}

// Integers are compared first because the variant's own equality is false for different
// alternatives, and an int32 3 must equal an int64 3. When only one side is an integer, one
// optional is empty and the result is false, so 3 does not equal 3.0. A NaN does not equal itself,
// so a NaN key is not found again.
bool operator==(const EncodableValue& a, const EncodableValue& b) {
  const auto ai = a.asInt();
  const auto bi = b.asInt();
  if (ai || bi) return ai == bi;
  return a._value == b._value;
}

std::ostream& operator<<(std::ostream& out, const EncodableValue& value) { return out << value.debugString(); }

}  // namespace tk
