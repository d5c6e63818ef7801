/*
 * Keeps a suite as one JSON object on disk and holds no copy in memory. Each typed read goes
 * through object(), which loads the whole file, picks one key and leaves the coercion to the
 * caller. The setters and removeObject all end in _write, where a null stands for removal. It
 * checks the numbers, takes the lock, reads the file again, merges the changes and replaces the
 * file. Failures come back as text in the expected.
 */
#include "platform/ios/user_defaults.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "toolkit/base/atomic_file.hpp"

namespace ios {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// After the sign and zeros are stripped, one character decides: "0.5" is left with ".5" and is
// false, while the stored number 0.5 is true in boolean().
bool textBool(std::string_view text) {
  text = skipBlanks(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  while (!text.empty() && text.front() == '0') text.remove_prefix(1);
  if (text.empty()) return false;
  const char c = text.front();
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::int64_t textInteger(std::string_view text) {
  text = skipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Accumulated negatively so that the minimum fits.
  std::int64_t value = 0;
  for (const char c : text) {
    if (!isDigit(c)) break;
    const int digit = c - '0';
    // Tests for overflow before it happens. Division truncates towards zero, so with digit 8 the
    // limit is -922337203685477580, and that value still passes and lands exactly on the minimum.
    // With digit 9 the limit is -922337203685477579, so the same value is clamped.
    if (value < (kInt64Min + digit) / 10) return negative ? kInt64Min : kInt64Max;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The text "9223372036854775808" arrives here as the minimum, whose negation does not fit in 64
  // bits.
  return value == kInt64Min ? kInt64Max : -value;
}

// The scan fixes the extent of the number before std::from_chars sees it, which keeps out "inf"
// and "nan" and stops "0x10" after the "0". The sign is handled here because from_chars does not
// accept a leading '+'.
double textDouble(std::string_view text) {
  text = skipBlanks(text);
  // The longest leading decimal number: [sign] digits [. digits] [e [sign] digits].
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissaStart = i;
  std::size_t digits = 0;
  // Where the first non-zero digit stands relative to the decimal point, for out-of-range results.
  long magnitude = 0;
  bool seenNonZero = false;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    ++digits;
    if (c != '0') seenNonZero = true;
    // "123.4" ends with magnitude 3 and "0.001" with -2, so a non-zero number lies below ten to
    // that power and at least a tenth of it.
    if (!seenPoint && seenNonZero) ++magnitude;
    if (seenPoint && !seenNonZero) --magnitude;
  }
  // Covers texts such as "", "-" and ".", which hold no digit.
  if (digits == 0) return 0.0;
  std::size_t end = i;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // An exponent counts only if it has a digit: "5e" and "5e+" are read as 5, with end still
    // before the 'e'.
    if (j < text.size() && isDigit(text[j])) {
      const bool negativeExponent = text[j - 1] == '-';
      for (; j < text.size() && isDigit(text[j]); ++j) {
        // Growth stops once the exponent reaches six digits, so it cannot overflow; the remaining
        // digits are still consumed.
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (negativeExponent) exponent = -exponent;
      end = j;
    }
  }
  const auto number = text.substr(mantissaStart, end - mantissaStart);
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars reports overflow and underflow with the same code and leaves the value unmodified,
  // so the size is worked out here: "1e400" gives 1 + 400 and becomes infinity, "0.001e-400" gives
  // -2 - 400 and becomes 0.
  if (ec == std::errc::result_out_of_range) {
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{}) {
    return 0.0;
  }
  return negative ? -value : value;
}

// Casting a real outside the target range is undefined behaviour, so NaN and both ends are dealt
// with before the cast.
std::int64_t realToInteger(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or above it is out of range.
  if (value >= 9223372036854775808.0) return kInt64Max;
  // -2^63 itself fits, hence the strict comparison here.
  if (value < -9223372036854775808.0) return kInt64Min;
  return static_cast<std::int64_t>(value);
}

// Call it directly after the failing system call, since a later call may overwrite errno.
std::string lastError() { return std::system_category().message(errno); }

// The suite's values; nullopt when the file exists but holds no JSON object.
std::optional<json> readSuiteOrCorrupt(const fs::path& file) {
  std::ifstream in{file, std::ios::binary};
  if (!in.is_open()) return json::object();
  const std::string text{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  if (in.bad()) return json::object();
  // Without exceptions a failed parse yields a discarded value, which is not an object. The one
  // check below therefore catches broken text, an empty file and valid JSON of another type.
  auto values = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!values.is_object()) return std::nullopt;
  return values;
}

// Readers see a corrupt suite as empty and leave the file in place; only _write moves it aside.
json readSuite(const fs::path& file) { return readSuiteOrCorrupt(file).value_or(json::object()); }

// Holds an exclusive flock on the suite's lock file while it lives.
class WriterLock {
 public:
  // The lock sits on a file of its own because the suite file is replaced by rename, and a lock on
  // the replaced file would not stop a writer that opens the new one. Each instance opens its own
  // descriptor, so flock also excludes other threads of this process. O_CLOEXEC keeps the
  // descriptor from surviving into an executed program. A constructor cannot return a failure, so
  // callers must look at error() before relying on the lock.
  explicit WriterLock(const fs::path& lockFile) : _fd{::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)} {
    if (_fd < 0) {
      _error = fmt::format("cannot open {}: {}", lockFile, lastError());
      return;
    }
    // A signal can interrupt the wait with EINTR, which is no failure, so the call is repeated.
    while (::flock(_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        _error = fmt::format("cannot lock {}: {}", lockFile, lastError());
        return;
      }
    }
  }
  ~WriterLock() {
    // Closing the descriptor releases the lock.
    if (_fd >= 0) ::close(_fd);
  }
  // A copy would close the same descriptor a second time and release the lock while the other
  // object still counts on it.
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  [[nodiscard]] const std::string& error() const { return _error; }

 private:
  int _fd;
  std::string _error;
};

// Without '/' and a leading '.', the name cannot leave the directory or be "..". The limit applies
// before ".json" and the further ".lock" or ".corrupt" are appended.
bool validSuiteName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The JSON library writes non-finite numbers as null, which would read back as a missing value.
// The recursion finds them inside arrays and objects too.
bool allFinite(const json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& item : value) {
      if (!allFinite(item)) return false;
    }
  }
  return true;
}

}  // namespace

// Touches no file: the directory is created by the first write, and until then reads give an empty
// suite.
tl::expected<UserDefaults, std::string> UserDefaults::suite(std::filesystem::path directory,
                                                            std::string_view suiteName) {
  if (!validSuiteName(suiteName)) {
    return tl::unexpected{fmt::format("invalid suite name \"{}\"", suiteName)};
  }
  return UserDefaults{std::move(directory) / (std::string{suiteName} + ".json")};
}

std::optional<nlohmann::json> UserDefaults::object(std::string_view key) const {
  auto values = readSuite(_file);
  const auto it = values.find(key);
  // A null found in the file counts as no value, matching the rule that setting null removes the
  // key.
  if (it == values.end() || it->is_null()) return std::nullopt;
  return std::move(*it);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  const auto value = object(key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
  if (value->is_number_integer() || value->is_number_unsigned()) return value->dump();
  if (value->is_number_float()) return fmt::format("{}", value->get<double>());
  return std::nullopt;
}

bool UserDefaults::boolean(std::string_view key) const {
  const auto value = object(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number_integer()) return value->get<std::int64_t>() != 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>() != 0;
  if (value->is_number_float()) return value->get<double>() != 0.0;
  if (value->is_string()) return textBool(value->get_ref<const std::string&>());
  return false;
}

std::int64_t UserDefaults::integer(std::string_view key) const {
  const auto value = object(key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // The library's is_number_integer() is also true for unsigned values. They are excluded here so
  // that they reach the clamp below; 2^63 would otherwise turn negative.
  if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
  if (value->is_number_unsigned()) {
    const auto u = value->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(kInt64Max) ? kInt64Max : static_cast<std::int64_t>(u);
  }
  if (value->is_number_float()) return realToInteger(value->get<double>());
  if (value->is_string()) return textInteger(value->get_ref<const std::string&>());
  return 0;
}

double UserDefaults::doubleValue(std::string_view key) const {
  const auto value = object(key);
  if (!value) return 0.0;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return textDouble(value->get_ref<const std::string&>());
  return 0.0;
}

nlohmann::json UserDefaults::dictionaryRepresentation() const { return readSuite(_file); }

tl::expected<void, std::string> UserDefaults::set(std::string_view key, const nlohmann::json& value) {
  // The nested braces give a one-key object, because the library treats a list of pairs that start
  // with a text as an object.
  return _write(json{{std::string{key}, value}});
}

tl::expected<void, std::string> UserDefaults::setValues(const nlohmann::json& values) {
  // Iterating an array would yield its indexes "0", "1" and so on as keys, hence the check.
  if (!values.is_object()) return tl::unexpected{std::string{"the values to set are not an object"}};
  return _write(values);
}

tl::expected<void, std::string> UserDefaults::_write(const nlohmann::json& changes) {
  // Runs before anything on disk is touched, so one bad number refuses the whole batch.
  for (const auto& [key, value] : changes.items()) {
    if (!allFinite(value)) {
      return tl::unexpected{fmt::format("cannot store a non-finite number under \"{}\"", key)};
    }
  }
  std::error_code ec;
  // Must come before the lock, whose file lives in the same directory. A directory that already
  // exists is not an error.
  fs::create_directories(_file.parent_path(), ec);
  if (ec) {
    return tl::unexpected{fmt::format("cannot create directory {}: {}", _file.parent_path(), ec.message())};
  }
  // The += appends without a separator, so "a.json" gives "a.json.lock". The lock is held until
  // the function returns, which covers the re-read, the merge and the replacement.
  const WriterLock lock{fs::path{_file} += ".lock"};
  if (!lock.error().empty()) return tl::unexpected{lock.error()};

  // Re-read under the lock: another writer may have changed the suite since.
  auto current = readSuiteOrCorrupt(_file);
  if (!current) {
    // Keep what cannot be read for a person to look at, and start the suite afresh.
    const auto aside = fs::path{_file} += ".corrupt";
    // The rename replaces an earlier ".corrupt" file, so just the latest one is kept.
    if (::rename(_file.c_str(), aside.c_str()) != 0) {
      return tl::unexpected{fmt::format("cannot set aside the unreadable {}: {}", _file, lastError())};
    }
    current = json::object();
  }
  auto& values = *current;
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      values.erase(key);
    } else {
      values[key] = value;
    }
  }
  std::string contents;
  try {
    // dump() throws on a text that is not UTF-8. Building the whole text first means that nothing
    // is written in that case.
    contents = values.dump(2) + "\n";
  } catch (const json::exception&) {
    // Only what is being written can hold such a text: the rest was read as JSON.
    std::string refused;
    // Each value is dumped alone to find the first one that fails, so that the message can name
    // its key.
    for (const auto& [key, value] : changes.items()) {
      try {
        (void)value.dump();
      } catch (const json::exception&) {
        refused = key;
        break;
      }
    }
    return tl::unexpected{fmt::format("cannot store \"{}\": a text is not valid UTF-8", refused)};
  }
  // An empty string from the writer means success.
  if (auto failure = tk::writeFileAtomically(_file, contents); !failure.empty()) {
    return tl::unexpected{std::move(failure)};
  }
  return {};
}

tl::expected<void, std::string> UserDefaults::setString(std::string_view key, std::string_view value) {
  return set(key, json(std::string{value}));
}

tl::expected<void, std::string> UserDefaults::setBool(std::string_view key, bool value) {
  return set(key, json(value));
}

tl::expected<void, std::string> UserDefaults::setInteger(std::string_view key, std::int64_t value) {
  return set(key, json(value));
}

tl::expected<void, std::string> UserDefaults::setDouble(std::string_view key, double value) {
  return set(key, json(value));
}

tl::expected<void, std::string> UserDefaults::removeObject(std::string_view key) { return set(key, json(nullptr)); }

}  // namespace ios
