#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// Typed key-value preferences. A get of a missing key or of a value of
// another type gives nullopt. Changes return false when they could not be
// saved; the new value still holds for the rest of the session.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  [[nodiscard]] virtual std::optional<bool> getBool(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<std::int64_t> getInt(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<double> getDouble(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<std::string> getString(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<std::vector<std::string>> getStringList(std::string_view key) const = 0;

  virtual bool setBool(std::string_view key, bool value) = 0;
  virtual bool setInt(std::string_view key, std::int64_t value) = 0;
  // NaN and infinities have no JSON form: they are refused (false, nothing stored).
  virtual bool setDouble(std::string_view key, double value) = 0;
  virtual bool setString(std::string_view key, std::string_view value) = 0;
  virtual bool setStringList(std::string_view key, const std::vector<std::string>& value) = 0;

  virtual bool remove(std::string_view key) = 0;
  [[nodiscard]] virtual bool containsKey(std::string_view key) const = 0;
  // Sorted.
  [[nodiscard]] virtual std::vector<std::string> keys() const = 0;
  virtual bool clear() = 0;

 protected:
  PreferencesStore() = default;
  PreferencesStore(const PreferencesStore&) = default;
  PreferencesStore& operator=(const PreferencesStore&) = default;
};

}  // namespace tk
