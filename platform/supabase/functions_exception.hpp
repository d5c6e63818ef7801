#pragma once

#include <stdexcept>
#include <string>

#include "toolkit/base/json.hpp"

namespace platform::supabase {

// An edge function answered with a status outside 200-299. `details` is the
// answer's body decoded: JSON when it is JSON, else its text as a JSON string
// (null when empty).
class FunctionException : public std::runtime_error {
 public:
  FunctionException(int status, nlohmann::json details, std::string reasonPhrase)
      : std::runtime_error("FunctionException(status: " + std::to_string(status) + ", details: " + describe(details) +
                           ", reasonPhrase: " + reasonPhrase + ")"),
        _status(status),
        _details(std::move(details)),
        _reasonPhrase(std::move(reasonPhrase)) {}

  [[nodiscard]] int status() const noexcept { return _status; }
  [[nodiscard]] const nlohmann::json& details() const noexcept { return _details; }
  [[nodiscard]] const std::string& reasonPhrase() const noexcept { return _reasonPhrase; }

 private:
  static std::string describe(const nlohmann::json& d) { return d.is_string() ? d.get<std::string>() : d.dump(); }

  int _status;
  nlohmann::json _details;
  std::string _reasonPhrase;
};

}  // namespace platform::supabase
