#pragma once

#include <concepts>

#include "toolkit/base/json.hpp"

namespace quorvel {

// Decoded JSON as the models read and write it. Ordered, because the key order
// of what the models write is part of their formats.
using Json = nlohmann::ordered_json;

// A value that gives its JSON form (the rows and records the backend stores).
template <class T>
concept JsonSerializable = requires(const T& value) {
  { value.toJson() } -> std::convertible_to<Json>;
};

// Lets the general encoder take models directly, nested ones included
// (`Json rows = sheets;` for the offline cache or a log line).
template <JsonSerializable T>
void to_json(Json& json, const T& value) {
  json = value.toJson();
}

}  // namespace quorvel
