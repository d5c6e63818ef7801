/*
 * Keeps text and data in one map, so a key has one value of one type, and setting the other type
 * replaces it.
 */
#include "platform/uikit/standard_defaults.hpp"

namespace ios {

StandardDefaults& StandardDefaults::standard() {
  static StandardDefaults defaults;
  return defaults;
}

std::optional<StandardDefaults::Data> StandardDefaults::data(std::string_view key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  // `get_if` gives null when the key holds text, so a wrong type reads the same as a missing key.
  if (const auto* d = std::get_if<Data>(&it->second)) return *d;
  return std::nullopt;
}

std::optional<std::string> StandardDefaults::string(std::string_view key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

void StandardDefaults::setData(std::string_view key, Data value) { _values[std::string(key)] = std::move(value); }

void StandardDefaults::setString(std::string_view key, std::string value) {
  _values[std::string(key)] = std::move(value);
}

void StandardDefaults::removeObject(std::string_view key) {
  // `std::less<>` lets the view be looked up without building a string; a missing key is a no-op.
  auto it = _values.find(key);
  if (it != _values.end()) _values.erase(it);
}

}  // namespace ios
