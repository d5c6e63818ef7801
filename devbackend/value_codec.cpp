/*
 * Turns request values into what the database stores, and stored values back into JSON, guided by
 * the column's type. JSON input is checked for its kind first, and most strings then take the same
 * path as filter text, so both follow the same rules. Input that does not fit becomes an error
 * naming the SQL type. The functions keep no state, and parse failures are returned, not thrown.
 */
#include "devbackend/value_codec.hpp"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>

#include "toolkit/base/date_time.hpp"

namespace devbackend {

namespace {

// Gives the Postgres names that clients see in error messages. The switch has no default, so a
// compiler can warn when a new column type is missing; the last return serves values outside the
// enumeration.
std::string_view typeLabel(ColumnType type) {
  switch (type) {
    case ColumnType::identity:
    case ColumnType::integer:
      return "bigint";
    case ColumnType::real:
      return "double precision";
    case ColumnType::boolean:
      return "boolean";
    case ColumnType::json:
      return "json";
    case ColumnType::uuid:
      return "uuid";
    case ColumnType::timestamp:
      return "timestamp with time zone";
    case ColumnType::date:
      return "date";
    case ColumnType::text:
      return "text";
  }
  return "text";
}

// Shows at most the first 200 bytes, so a huge value is not echoed back in full.
ApiError invalid(const Column& column, std::string_view shown) {
  return ApiError::invalidValue(std::string{typeLabel(column.type)}, std::string{shown.substr(0, 200)});
}

// The whole text must be one number in the 64-bit range: "12x", "12.0", an empty text and an
// overflow all give nullopt. from_chars does not accept a leading plus, so it is skipped by hand.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::int64_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (!text.empty() && text.front() == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc{} || ptr != end || begin == end) return std::nullopt;
  return value;
}

// strtod needs a terminated string, hence the copy. It stops at the first character it can't use,
// so "1.5x" fails the end test. "nan" and "1e400", which overflows to infinity, fail the finite
// test; JSON has no form for either.
std::optional<double> parseReal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string copy{text};
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<bool> parseBoolean(std::string_view text) {
  std::string lower;
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "true" || lower == "t" || lower == "1" || lower == "yes" || lower == "on") return true;
  if (lower == "false" || lower == "f" || lower == "0" || lower == "no" || lower == "off") return false;
  return std::nullopt;
}

std::string lowerCopy(std::string_view text) {
  std::string out;
  for (char c : text) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace

// Checks the 8-4-4-4-12 layout of hex digits in either case, without looking at version or variant
// bits.
bool ValueCodec::isUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
      return false;
    }
  }
  return true;
}

bool ValueCodec::isDate(std::string_view text) {
  // The length is tested first, which makes the fixed indexes below valid.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  if (month < 1 || month > 12 || day < 1) return false;
  const int year = std::stoi(std::string{text.substr(0, 4)});
  // Catches days the month does not have: 2025-02-30 and 2023-02-29 are refused, 2024-02-29
  // passes.
  const auto ymd = date::year{year} / date::month{static_cast<unsigned>(month)} / date::day{static_cast<unsigned>(day)};
  return ymd.ok();
}

// Rounds down, not towards zero, so times before 1970 work too: one microsecond before the epoch
// falls on day 1969-12-31 and leaves 23:59:59.999999, not a negative time. Fixed widths keep the
// text sortable.
std::string ValueCodec::formatTimestamp(std::chrono::system_clock::time_point at) {
  const auto micros = date::floor<std::chrono::microseconds>(at);
  const auto day = date::floor<date::days>(micros);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<std::chrono::microseconds> time{micros - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}+00:00", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

std::optional<std::string> ValueCodec::normalizeTimestamp(std::string_view text) {
  // Postgres also accepts a space before the offset's sign; the date parser wants none.
  std::string cleaned{text};
  if (cleaned.size() > 3 && cleaned[cleaned.size() - 3] == ' ') cleaned.erase(cleaned.size() - 3, 1);
  auto parsed = tk::DateTime::parse(cleaned);
  if (!parsed) return std::nullopt;
  tk::DateTime value = *parsed;
  // A value not marked as UTC keeps its clock fields and is only relabelled: 10:00 stays 10:00,
  // whatever zone the machine is in.
  if (!value.isUtc()) {
    value = tk::DateTime::utc(value.year(), value.month(), value.day(), value.hour(), value.minute(), value.second(),
                              value.millisecond(), value.microsecond());
  }
  const int year = value.year();
  // Checked after the step to UTC. Outside this range the year would no longer be four plain
  // digits, and text order would stop being time order.
  if (year < 1 || year > 9999) return std::nullopt;
  return formatTimestamp(value.instant());
}

tl::expected<SqlValue, ApiError> ValueCodec::fromLiteral(const Column& column, std::string_view text) {
  switch (column.type) {
    case ColumnType::identity:
    case ColumnType::integer:
      if (auto v = parseInteger(text)) return SqlValue{*v};
      return tl::unexpected(invalid(column, text));
    case ColumnType::real:
      if (auto v = parseReal(text)) return SqlValue{*v};
      return tl::unexpected(invalid(column, text));
    case ColumnType::boolean:
      // Booleans are stored as the integers 0 and 1; toJson turns them back into true and false.
      if (auto v = parseBoolean(text)) return SqlValue{std::int64_t{*v ? 1 : 0}};
      return tl::unexpected(invalid(column, text));
    case ColumnType::uuid:
      // Stored in lower case so that plain text comparison finds a UUID however the client wrote
      // it.
      if (isUuid(text)) return SqlValue{lowerCopy(text)};
      return tl::unexpected(invalid(column, text));
    case ColumnType::timestamp:
      if (auto v = normalizeTimestamp(text)) return SqlValue{*v};
      return tl::unexpected(invalid(column, text));
    case ColumnType::date:
      if (isDate(text)) return SqlValue{std::string{text}};
      return tl::unexpected(invalid(column, text));
    // Parsed and written again, which drops extra whitespace: { "b": 1, "a": 2 } becomes
    // {"b":1,"a":2}. The ordered type keeps the keys in the order given. Passing false makes bad
    // input a discarded value instead of an exception.
    case ColumnType::json: {
      auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
      if (parsed.is_discarded()) return tl::unexpected(invalid(column, text));
      return SqlValue{parsed.dump()};
    }
    case ColumnType::text:
      return SqlValue{std::string{text}};
  }
  return tl::unexpected(invalid(column, text));
}

tl::expected<SqlValue, ApiError> ValueCodec::fromJson(const Column& column, const nlohmann::json& value) {
  // Null is accepted for every column type, including json, where it becomes an SQL NULL and not
  // the text "null". Whether a column allows it is not checked here.
  if (value.is_null()) return SqlValue{std::monostate{}};
  switch (column.type) {
    case ColumnType::identity:
    case ColumnType::integer:
      if (value.is_number_integer()) return SqlValue{value.get<std::int64_t>()};
      if (value.is_number_float()) {
        const double d = value.get<double>();
        // Clients may write whole numbers as 3.0, which is stored as 3, while 3.5 is refused. The
        // limit lies just below 2^53, about 9.007e15, beyond which a double can't hold every
        // integer. It also keeps the cast in range.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) return SqlValue{static_cast<std::int64_t>(d)};
        return tl::unexpected(invalid(column, value.dump()));
      }
      // "42" is read by the same rules as a filter value, so it is stored as the integer 42.
      if (value.is_string()) return fromLiteral(column, value.get<std::string>());
      return tl::unexpected(invalid(column, value.dump()));
    case ColumnType::real:
      if (value.is_number()) return SqlValue{value.get<double>()};
      if (value.is_string()) return fromLiteral(column, value.get<std::string>());
      return tl::unexpected(invalid(column, value.dump()));
    case ColumnType::boolean:
      if (value.is_boolean()) return SqlValue{std::int64_t{value.get<bool>() ? 1 : 0}};
      if (value.is_string()) return fromLiteral(column, value.get<std::string>());
      return tl::unexpected(invalid(column, value.dump()));
    case ColumnType::uuid:
    case ColumnType::timestamp:
    case ColumnType::date:
      if (value.is_string()) return fromLiteral(column, value.get<std::string>());
      return tl::unexpected(invalid(column, value.dump()));
    case ColumnType::json:
      // Any JSON value fits, and a string keeps its quotes: "hi" is stored with them, so that
      // toJson can parse it back.
      return SqlValue{value.dump()};
    case ColumnType::text:
      if (value.is_string()) return SqlValue{value.get<std::string>()};
      // Scalars are stored as their JSON text, so 5 becomes "5" and true becomes "true". Objects
      // and arrays are refused.
      if (value.is_number() || value.is_boolean()) return SqlValue{value.dump()};
      return tl::unexpected(invalid(column, value.dump()));
  }
  return tl::unexpected(invalid(column, value.dump()));
}

// Reads what is actually stored, which need not match the column's type. A mismatch leaves the
// switch and is returned by the kind of the stored value.
nlohmann::ordered_json ValueCodec::toJson(const Column& column, const SqlValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return nullptr;
  switch (column.type) {
    case ColumnType::identity:
    case ColumnType::integer:
      if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
      if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
      break;
    case ColumnType::real:
      if (const auto* d = std::get_if<double>(&value)) return *d;
      // The cast keeps the JSON a floating-point number: a stored 3 is written as 3.0.
      if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
      break;
    case ColumnType::boolean:
      if (const auto* i = std::get_if<std::int64_t>(&value)) return *i != 0;
      break;
    case ColumnType::json:
      if (const auto* s = std::get_if<std::string>(&value)) {
        auto parsed = nlohmann::ordered_json::parse(*s, nullptr, false);
        if (!parsed.is_discarded()) return parsed;
        // Stored text that is not valid JSON is returned as a plain string instead of failing the
        // read.
        return *s;
      }
      break;
    default:
      break;
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  // Null, text and integers are ruled out by now, so only a double is left.
  return std::get<double>(value);
}

}  // namespace devbackend
