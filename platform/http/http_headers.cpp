/*
 * Keeps header fields in a plain list and finds them by a linear, case-insensitive comparison of
 * names.
 */
#include "platform/http/http_headers.hpp"

#include <algorithm>

namespace platform {

namespace {
// ASCII letters only and independent of the locale: 'H' becomes 'h', other bytes pass unchanged.
char lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool headerNameEquals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) : _fields(fields) {}

// The view points into the stored value, so it is valid only until the fields change.
std::optional<std::string_view> HttpHeaders::get(std::string_view name) const {
  for (const auto& [n, v] : _fields) {
    if (headerNameEquals(n, name)) return std::string_view(v);
  }
  return std::nullopt;
}

// The new field goes to the end, even if the old one stood earlier.
void HttpHeaders::set(std::string name, std::string value) {
  remove(name);
  _fields.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::add(std::string name, std::string value) { _fields.emplace_back(std::move(name), std::move(value)); }

void HttpHeaders::remove(std::string_view name) {
  std::erase_if(_fields, [&](const Field& f) { return headerNameEquals(f.first, name); });
}

}  // namespace platform
