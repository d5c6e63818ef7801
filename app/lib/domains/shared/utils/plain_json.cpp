/*
 * Reads typed values out of a JSON object and throws JsonReadError when the kind is wrong. The
 * keyed reads go through field, which turns an absent key into null; the required reads then
 * reject that null, while the optional ones return an empty result for it. A mismatch goes to
 * fail, which does not return, so the code after each test can rely on the type. Integers pass
 * through isWholeNumber before asWholeNumber converts them.
 */
#include "app/lib/domains/shared/utils/plain_json.hpp"

#include <fmt/format.h>

#include <limits>

namespace quorvel {

namespace {
// One lasting null, so that field can return a reference for an absent key.
const Json kNull = nullptr;
}

// The result points into `json` or at kNull, so it must not be used after `json` is destroyed or
// that member is removed.
const Json& PlainJson::field(const Json& json, std::string_view key) {
  // The optional reads fail here too: null is accepted as a member, not as the object that holds
  // it.
  if (!json.is_object()) {
    throw JsonReadError(
        fmt::format("Cannot read '{}': found {} instead of Map<String, dynamic>", key, typeNameOf(json)));
  }
  auto it = json.find(key);
  return it == json.end() ? kNull : *it;
}

void PlainJson::fail(std::string_view key, std::string_view expected, const Json& found) {
  throw JsonReadError(fmt::format("'{}' is not a {}: found {}", key, expected, typeNameOf(found)));
}

std::string PlainJson::string(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  // An absent key arrives as null, so the failure reads "found null".
  if (!value.is_string()) fail(key, "String", value);
  return value.get<std::string>();
}

std::optional<std::string> PlainJson::optionalString(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) fail(key, "String?", value);
  return value.get<std::string>();
}

std::int64_t PlainJson::integer(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  // A number with a fraction part in its JSON form, such as 3.0, is stored as a double and fails
  // here.
  if (!isWholeNumber(value)) fail(key, "int", value);
  return asWholeNumber(value);
}

std::optional<std::int64_t> PlainJson::optionalInteger(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  if (value.is_null()) return std::nullopt;
  if (!isWholeNumber(value)) fail(key, "int?", value);
  return asWholeNumber(value);
}

bool PlainJson::boolean(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  if (!value.is_boolean()) fail(key, "bool", value);
  return value.get<bool>();
}

std::optional<bool> PlainJson::optionalBoolean(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_boolean()) fail(key, "bool?", value);
  return value.get<bool>();
}

const Json& PlainJson::object(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  if (!value.is_object()) fail(key, "Map<String, dynamic>", value);
  return value;
}

const Json* PlainJson::optionalObject(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  if (value.is_null()) return nullptr;
  if (!value.is_object()) fail(key, "Map<String, dynamic>?", value);
  // Points into `json` without a copy, so the caller must keep `json` alive while using it.
  return &value;
}

const Json& PlainJson::list(const Json& json, std::string_view key) {
  const Json& value = field(json, key);
  if (!value.is_array()) fail(key, "List<dynamic>", value);
  return value;
}

const Json& PlainJson::asObject(const Json& value) {
  if (!value.is_object()) {
    throw JsonReadError(fmt::format("type '{}' is not a subtype of type 'Map<String, dynamic>'", typeNameOf(value)));
  }
  return value;
}

tk::DateTime PlainJson::parseDate(std::string_view text) {
  auto parsed = tk::DateTime::parse(text);
  if (!parsed) throw JsonReadError(fmt::format("Invalid date format: {}", text));
  return *parsed;
}

std::optional<tk::DateTime> PlainJson::optionalDate(const Json& json, std::string_view key) {
  auto text = optionalString(json, key);
  if (!text) return std::nullopt;
  // Only absent or null gives nullopt; a text that does not parse throws, it is not treated as
  // missing.
  return parseDate(*text);
}

bool PlainJson::isWholeNumber(const Json& value) noexcept {
  if (value.is_number_unsigned()) {
    // 9223372036854775807 passes; one more would turn negative in the signed cast, so it is
    // refused.
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  }
  // Unsigned values were settled above, so this is true for signed integers only.
  return value.is_number_integer();
}

// Expects a value isWholeNumber has accepted; the unsigned cast has no range check of its own.
std::int64_t PlainJson::asWholeNumber(const Json& value) {
  if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
  return value.get<std::int64_t>();
}

std::string_view PlainJson::typeNameOf(const Json& value) noexcept {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::string:
      return "String";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_integer:
    // Signedness is a storage detail, so both kinds share one name in the failure texts.
    case Json::value_t::number_unsigned:
      return "int";
    case Json::value_t::number_float:
      return "double";
    case Json::value_t::object:
      return "Map<String, dynamic>";
    case Json::value_t::array:
      return "List<dynamic>";
    case Json::value_t::binary:
      return "Uint8List";
    case Json::value_t::discarded:
      break;
  }
  return "dynamic";
}

}  // namespace quorvel
