/*
 * Keeps preference values as the members of one JSON object. The typed setters go through put and
 * the typed getters through find, and a getter checks the type on its own copy, after the lock has
 * been released. A getter gives nothing both for an absent key and for a value of another type;
 * containsKey tells the two apart. Each call is atomic by itself, but a get followed by a set is
 * not.
 */
#include "toolkit/base/in_memory_preferences_store.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tk {

InMemoryPreferencesStore::InMemoryPreferencesStore(nlohmann::json values) {
  // Anything but an object, such as an array or null, is dropped and the store starts empty, so
  // _values is an object from the start.
  if (values.is_object()) {
    _values = std::move(values);
  }
}

// Returns a copy, or a JSON null when the key is absent. Null fails the type check of every
// getter, so a missing key needs no test of its own.
nlohmann::json InMemoryPreferencesStore::find(std::string_view key) const {
  std::lock_guard lock{_mutex};
  const auto it = _values.find(key);
  return it == _values.end() ? nlohmann::json{} : *it;
}

bool InMemoryPreferencesStore::put(std::string_view key, nlohmann::json value) {
  std::lock_guard lock{_mutex};
  _values[std::string{key}] = std::move(value);
  return true;
}

std::optional<bool> InMemoryPreferencesStore::getBool(std::string_view key) const {
  const auto value = find(key);
  return value.is_boolean() ? std::optional{value.get<bool>()} : std::nullopt;
}

std::optional<std::int64_t> InMemoryPreferencesStore::getInt(std::string_view key) const {
  const auto value = find(key);
  // Parsed non-negative integers are unsigned while setInt stores signed ones: 5 read from a file
  // takes this branch, 5 from setInt reaches the last return.
  if (value.is_number_unsigned()) {
    // A file may hold an integer above the int64 range.
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(u);
  }
  return value.is_number_integer() ? std::optional{value.get<std::int64_t>()} : std::nullopt;
}

std::optional<double> InMemoryPreferencesStore::getDouble(std::string_view key) const {
  const auto value = find(key);
  // There is no conversion from integers: a stored 2 gives nothing, a stored 2.0 gives 2.0.
  return value.is_number_float() ? std::optional{value.get<double>()} : std::nullopt;
}

std::optional<std::string> InMemoryPreferencesStore::getString(std::string_view key) const {
  const auto value = find(key);
  return value.is_string() ? std::optional{value.get<std::string>()} : std::nullopt;
}

std::optional<std::vector<std::string>> InMemoryPreferencesStore::getStringList(std::string_view key) const {
  const auto value = find(key);
  if (!value.is_array() ||
      !std::all_of(value.begin(), value.end(), [](const auto& item) { return item.is_string(); })) {
    return std::nullopt;
  }
  return value.get<std::vector<std::string>>();
}

bool InMemoryPreferencesStore::setBool(std::string_view key, bool value) { return put(key, value); }

bool InMemoryPreferencesStore::setInt(std::string_view key, std::int64_t value) { return put(key, value); }

bool InMemoryPreferencesStore::setDouble(std::string_view key, double value) {
  // JSON cannot express NaN or infinity, so they are refused before put and the key keeps its
  // former value.
  return std::isfinite(value) && put(key, value);
}

bool InMemoryPreferencesStore::setString(std::string_view key, std::string_view value) {
  return put(key, std::string{value});
}

bool InMemoryPreferencesStore::setStringList(std::string_view key, const std::vector<std::string>& value) {
  return put(key, value);
}

bool InMemoryPreferencesStore::remove(std::string_view key) {
  std::lock_guard lock{_mutex};
  _values.erase(std::string{key});
  return true;
}

bool InMemoryPreferencesStore::containsKey(std::string_view key) const {
  std::lock_guard lock{_mutex};
  return _values.contains(key);
}

std::vector<std::string> InMemoryPreferencesStore::keys() const {
  std::lock_guard lock{_mutex};
  std::vector<std::string> result;
  result.reserve(_values.size());
  for (const auto& item : _values.items()) {
    result.push_back(item.key());
  }
  return result;
}

bool InMemoryPreferencesStore::clear() {
  std::lock_guard lock{_mutex};
  _values = nlohmann::json::object();
  return true;
}

nlohmann::json InMemoryPreferencesStore::toJson() const {
  std::lock_guard lock{_mutex};
  return _values;
}

}  // namespace tk
