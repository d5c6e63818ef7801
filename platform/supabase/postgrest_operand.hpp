#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/supabase/detail/postgrest_format.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

// A comparison value, written as the filter syntax reads it after "op.": text
// as it is, numbers, true/false, null, or the JSON text of other JSON values.
// It only lives for the call it is passed to (it may view the caller's text).
class PostgrestOperand {
 public:
  PostgrestOperand(const char* text) : _view(text) {}                 // NOLINT(google-explicit-constructor)
  PostgrestOperand(std::string_view text) : _view(text) {}            // NOLINT(google-explicit-constructor)
  PostgrestOperand(const std::string& text) : _view(text) {}          // NOLINT(google-explicit-constructor)
  PostgrestOperand(bool value) : _view(value ? "true" : "false") {}   // NOLINT(google-explicit-constructor)
  PostgrestOperand(std::nullptr_t) : _view("null") {}                 // NOLINT(google-explicit-constructor)
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  PostgrestOperand(T value) : _owned(std::to_string(value)), _view(_owned) {}  // NOLINT(google-explicit-constructor)
  template <class T>
    requires std::is_floating_point_v<T>
  PostgrestOperand(T value) : _owned(nlohmann::json(value).dump()), _view(_owned) {}  // NOLINT(google-explicit-constructor)
  PostgrestOperand(const nlohmann::json& value)  // NOLINT(google-explicit-constructor)
      : _owned(detail::formatOperand(value)), _view(_owned) {}

  PostgrestOperand(const PostgrestOperand&) = delete;
  PostgrestOperand& operator=(const PostgrestOperand&) = delete;

  [[nodiscard]] std::string_view text() const noexcept { return _view; }

 private:
  std::string _owned;
  std::string_view _view;
};

}  // namespace platform::supabase
