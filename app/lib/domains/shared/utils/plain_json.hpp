#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// A present value as itself, an absent one as JSON null: how rows write optional columns.
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Plain reads: type tests that throw JsonReadError on a missing or mistyped
// value and report nothing (the folder, profile and remote-configuration
// models read this way; the sheet family goes through Caster). Optional reads
// accept an absent key or null; a value of another kind still fails.
class PlainJson {
 public:
  PlainJson() = delete;

  // The value under `key`, or a null value when the key is absent. Throws
  // when `json` is not an object.
  static const Json& field(const Json& json, std::string_view key);

  static std::string string(const Json& json, std::string_view key);
  static std::optional<std::string> optionalString(const Json& json, std::string_view key);
  static std::int64_t integer(const Json& json, std::string_view key);
  static std::optional<std::int64_t> optionalInteger(const Json& json, std::string_view key);
  static bool boolean(const Json& json, std::string_view key);
  static std::optional<bool> optionalBoolean(const Json& json, std::string_view key);
  static const Json& object(const Json& json, std::string_view key);
  // Null when absent or null.
  static const Json* optionalObject(const Json& json, std::string_view key);
  static const Json& list(const Json& json, std::string_view key);
  // `value` itself, which must be an object (an element of a list of models).
  static const Json& asObject(const Json& value);

  // ISO-8601; an unparsable text throws.
  static tk::DateTime parseDate(std::string_view text);
  // Text under `key` parsed as ISO-8601; absent or null gives nullopt.
  static std::optional<tk::DateTime> optionalDate(const Json& json, std::string_view key);

  // A JSON integer that fits a signed 64-bit whole number.
  static bool isWholeNumber(const Json& value) noexcept;
  static std::int64_t asWholeNumber(const Json& value);

  // The type names the failure texts use: "String", "int", "double", "bool",
  // "Map<String, dynamic>", "List<dynamic>", "null".
  static std::string_view typeNameOf(const Json& value) noexcept;

  [[noreturn]] static void fail(std::string_view key, std::string_view expected, const Json& found);
};

}  // namespace quorvel
