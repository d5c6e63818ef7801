/*
 * Defines the REST layer's error value, which carries its own HTTP status, offers factories for
 * recurring cases and converts itself into an answer.
 */
#pragma once

#include <optional>
#include <string>

#include "devbackend/http_message.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// An error of the REST layer, answered as {code, details, hint, message}.
struct ApiError {
  // Travels as the HTTP status only; toJson does not put it in the body.
  int status = 400;
  std::string code;
  std::string message;
  // Unset details and hint appear as null in the body.
  std::optional<std::string> details;
  std::optional<std::string> hint;

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  [[nodiscard]] HttpResponse toResponse() const;

  static ApiError badRequest(std::string code, std::string message, std::optional<std::string> details = {});
  static ApiError unknownColumn(const std::string& table, const std::string& column);
  static ApiError invalidValue(const std::string& type, const std::string& value);
  static ApiError rowSecurity(const std::string& table, bool anonymous);
  static ApiError unauthorized(std::string message);
};

}  // namespace devbackend
