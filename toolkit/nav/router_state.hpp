#pragma once

#include <any>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/ui/widget.hpp"

namespace tk {

// An extra made of named values, for routes that take several objects.
using ExtraMap = std::map<std::string, std::any, std::less<>>;

// A page read an extra of another type than the one it needs, or none when it
// needs one. The router shows its error page instead of the page.
class ExtraTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a route's builder and redirect know of the navigation: the location,
// its path and query values, and the extra object passed along.
struct RouterState {
  std::string location;         // the path with its query
  std::string path;             // without the query
  std::string matchedLocation;  // the part the route matched
  std::string fullPath;         // the route's pattern, "/sheets/:id"
  std::string name;             // the route's name, if any
  std::map<std::string, std::string, std::less<>> pathParameters;
  std::map<std::string, std::string, std::less<>> queryParameters;
  std::any extra;
  std::optional<std::string> error;  // for the error page

  // A `:param` of the route; throws std::out_of_range when the route has none of that name.
  const std::string& param(std::string_view name) const;
  std::optional<std::string> query(std::string_view name) const;

  // The extra as a T; ExtraTypeError when it is absent or of another type.
  template <class T>
  const T& extraAs() const {
    if (const auto* v = std::any_cast<T>(&extra)) return *v;
    throw ExtraTypeError(wrongExtra(demangledTypeName(typeid(T))));
  }
  // The extra as a T, or null when there is none; ExtraTypeError for another type.
  template <class T>
  const T* maybeExtra() const {
    if (!extra.has_value()) return nullptr;
    return &extraAs<T>();
  }
  // A member of an ExtraMap extra; ExtraTypeError when missing or of another type.
  template <class T>
  const T& extraField(std::string_view key) const {
    const auto* member = maybeExtraField<T>(key);
    if (member == nullptr) throw ExtraTypeError(wrongExtra("a \"" + std::string(key) + "\" entry"));
    return *member;
  }
  // A member of an ExtraMap extra, or null when the extra or the member is absent.
  template <class T>
  const T* maybeExtraField(std::string_view key) const {
    const auto* map = maybeExtra<ExtraMap>();
    if (map == nullptr) return nullptr;
    auto it = map->find(key);
    if (it == map->end() || !it->second.has_value()) return nullptr;
    if (const auto* v = std::any_cast<T>(&it->second)) return v;
    throw ExtraTypeError(wrongExtra(demangledTypeName(typeid(T)) + " in \"" + std::string(key) + "\""));
  }

 private:
  std::string wrongExtra(const std::string& wanted) const;
};

}  // namespace tk
