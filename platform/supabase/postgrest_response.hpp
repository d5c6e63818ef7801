#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/base/json.hpp"

namespace platform::supabase {

// A successful answer of the table layer.
struct PostgrestResponse {
  // The rows (an array), one row (`single`, `maybeSingle`; null when
  // `maybeSingle` found none), a procedure's value, or null when nothing was
  // asked back.
  nlohmann::json data;
  std::optional<std::int64_t> count;  // when a count was asked for
  int status = 0;
};

}  // namespace platform::supabase
