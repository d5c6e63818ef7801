#pragma once

#include <string_view>

namespace vorlix {

// True when `text` holds nothing but white space (what trimming removes).
inline bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

}  // namespace vorlix
