#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// HTTP header fields in the order they were added. Names compare without regard
// to case, as HTTP wants; values are kept as given.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields);

  // The first value of `name`, or nothing.
  [[nodiscard]] std::optional<std::string_view> get(std::string_view name) const;
  [[nodiscard]] bool contains(std::string_view name) const { return get(name).has_value(); }
  // Replaces every field of that name.
  void set(std::string name, std::string value);
  // Adds a field, keeping those of the same name.
  void add(std::string name, std::string value);
  void remove(std::string_view name);

  void reserve(std::size_t n) { _fields.reserve(n); }
  [[nodiscard]] std::size_t size() const noexcept { return _fields.size(); }
  [[nodiscard]] bool empty() const noexcept { return _fields.empty(); }
  [[nodiscard]] auto begin() const noexcept { return _fields.begin(); }
  [[nodiscard]] auto end() const noexcept { return _fields.end(); }

  friend bool operator==(const HttpHeaders&, const HttpHeaders&) = default;

 private:
  std::vector<Field> _fields;
};

// True when the two names are the same header name.
bool headerNameEquals(std::string_view a, std::string_view b) noexcept;

}  // namespace platform
