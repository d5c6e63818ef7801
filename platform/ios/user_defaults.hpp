#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "toolkit/base/json.hpp"

namespace ios {

// A user-defaults suite shared between processes (the host app and its
// extensions, through an app group): one JSON object file per suite in a
// shared directory. Values are property-list values as JSON: text, boolean,
// integer, real, array, object.
//
// Reads go to the file every time, so a reader sees each write as soon as its
// rename lands; a missing or unreadable file reads as an empty suite. Writers
// take an advisory lock (flock on "<suite>.json.lock") around
// read-change-write, so concurrent writers in any process keep each other's
// keys; the file is replaced atomically (temporary, fsync, rename), so readers
// need no lock.
//
// The typed reads follow the platform's coercions:
// - string: a text as it is; a number as its text ("42", "2.5", "3" for 3.0;
//   a boolean as "1" or "0"); anything else, or no value: nullopt.
// - boolean: a boolean; a number that is not 0; a text that, after leading
//   blanks, an optional sign and leading zeros, begins with "Y", "y", "T",
//   "t" or a digit 1 to 9 ("YES", "true", "1", "007" are true; "NO", "0",
//   "", "abc" false). No value or another type: false.
// - integer: an integer; a boolean as 0 or 1; a real truncated towards zero
//   (2.9 gives 2, -2.9 gives -2) and clamped to the 64-bit range; a text read
//   as a leading decimal integer after blanks ("  42abc" gives 42, "4.7"
//   gives 4, clamped on overflow, 0 without digits). Otherwise 0.
// - doubleValue: a number as a real; a boolean as 0 or 1; a text read as a
//   leading decimal real after blanks ("1.5e3" gives 1500, "abc" 0; hex,
//   "inf" and "nan" are not numbers here; overflow gives ±infinity).
//   Otherwise 0.
class UserDefaults {
 public:
  // The suite named `suiteName` (an app-group identifier such as
  // "group.example.app") in `directory`. The name becomes a file name, so
  // it must be non-empty, at most 200 bytes, of letters, digits, '.', '-'
  // and '_', and not start with '.'.
  static tl::expected<UserDefaults, std::string> suite(std::filesystem::path directory, std::string_view suiteName);

  [[nodiscard]] const std::filesystem::path& file() const { return _file; }

  [[nodiscard]] std::optional<nlohmann::json> object(std::string_view key) const;
  [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
  [[nodiscard]] bool boolean(std::string_view key) const;
  [[nodiscard]] std::int64_t integer(std::string_view key) const;
  [[nodiscard]] double doubleValue(std::string_view key) const;
  // Every key with its value.
  [[nodiscard]] nlohmann::json dictionaryRepresentation() const;

  // A null value removes the key. Non-finite reals and texts that are not
  // UTF-8 are refused. On failure the file is left as it was.
  tl::expected<void, std::string> set(std::string_view key, const nlohmann::json& value);
  tl::expected<void, std::string> setString(std::string_view key, std::string_view value);
  tl::expected<void, std::string> setBool(std::string_view key, bool value);
  tl::expected<void, std::string> setInteger(std::string_view key, std::int64_t value);
  tl::expected<void, std::string> setDouble(std::string_view key, double value);
  tl::expected<void, std::string> removeObject(std::string_view key);
  // Several keys in one write, as `set` would each (null removes): a reader
  // sees all of them changed or none. `values` must be an object; a refused
  // value changes nothing.
  tl::expected<void, std::string> setValues(const nlohmann::json& values);

 private:
  explicit UserDefaults(std::filesystem::path file) : _file{std::move(file)} {}

  // Sets or removes each key of the object under the writers' lock.
  tl::expected<void, std::string> _write(const nlohmann::json& changes);

  std::filesystem::path _file;
};

}  // namespace ios
