/*
 * Builds the REST layer's errors and turns them into HTTP answers. The factories pair a status
 * with a database-style code and a message, and toResponse sends that status with the body made by
 * toJson.
 */
#include "devbackend/api_error.hpp"

#include <fmt/format.h>

namespace devbackend {

nlohmann::ordered_json ApiError::toJson() const {
  nlohmann::ordered_json body;
  body["code"] = code;
  // Absent details and hint are written as null instead of being left out, so a client finds the
  // same four keys in each error.
  body["details"] = details ? nlohmann::ordered_json(*details) : nlohmann::ordered_json(nullptr);
  body["hint"] = hint ? nlohmann::ordered_json(*hint) : nlohmann::ordered_json(nullptr);
  body["message"] = message;
  return body;
}

HttpResponse ApiError::toResponse() const { return HttpResponse::json(status, toJson()); }

ApiError ApiError::badRequest(std::string code, std::string message, std::optional<std::string> details) {
  return ApiError{400, std::move(code), std::move(message), std::move(details), std::nullopt};
}

ApiError ApiError::unknownColumn(const std::string& table, const std::string& column) {
  return ApiError{400, "42703", fmt::format("column {}.{} does not exist", table, column), std::nullopt, std::nullopt};
}

ApiError ApiError::invalidValue(const std::string& type, const std::string& value) {
  return ApiError{400, "22P02", fmt::format("invalid input syntax for type {}: \"{}\"", type, value), std::nullopt,
                  std::nullopt};
}

// Splits 401 and 403 the same way as AccessPolicy::writeRefusal, but for a row that breaks the
// rules rather than a table closed to the caller.
ApiError ApiError::rowSecurity(const std::string& table, bool anonymous) {
  return ApiError{anonymous ? 401 : 403, "42501",
                  fmt::format("new row violates row-level security policy for table \"{}\"", table), std::nullopt,
                  std::nullopt};
}

ApiError ApiError::unauthorized(std::string message) {
  return ApiError{401, "PGRST301", std::move(message), std::nullopt, std::nullopt};
}

}  // namespace devbackend
