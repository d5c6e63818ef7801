#pragma once

#include <tl/expected.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "devbackend/api_error.hpp"
#include "devbackend/database.hpp"
#include "devbackend/schema.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// Converts values between their JSON form, their text form in a filter, and
// what SQLite stores, by column type. Timestamps are stored as UTC text with
// microseconds ("2025-01-06T10:00:00.000000+00:00") so text order is time order.
class ValueCodec {
 public:
  static tl::expected<SqlValue, ApiError> fromJson(const Column& column, const nlohmann::json& value);
  static tl::expected<SqlValue, ApiError> fromLiteral(const Column& column, std::string_view text);
  static nlohmann::ordered_json toJson(const Column& column, const SqlValue& value);

  static std::string formatTimestamp(std::chrono::system_clock::time_point at);
  // ISO-8601 with or without zone (without one it is UTC, as on the hosted database).
  static std::optional<std::string> normalizeTimestamp(std::string_view text);
  static bool isUuid(std::string_view text);
  static bool isDate(std::string_view text);
};

}  // namespace devbackend
