#pragma once

#include <string>
#include <variant>

#include "platform/http/http_headers.hpp"
#include "platform/supabase/bytes.hpp"
#include "toolkit/async/stream.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

// The body of a function's answer, by its content type: nothing (empty body),
// JSON (application/json), bytes (application/octet-stream), a stream of byte
// chunks (text/event-stream, from invokeStreamed only), or text (anything else).
using FunctionData = std::variant<std::monostate, nlohmann::json, std::string, Bytes, tk::Stream<std::string>>;

struct FunctionResponse {
  int status = 0;
  HttpHeaders headers;
  FunctionData data;

  [[nodiscard]] const nlohmann::json* json() const { return std::get_if<nlohmann::json>(&data); }
  [[nodiscard]] const std::string* text() const { return std::get_if<std::string>(&data); }
  [[nodiscard]] const Bytes* bytes() const { return std::get_if<Bytes>(&data); }
  [[nodiscard]] const tk::Stream<std::string>* stream() const { return std::get_if<tk::Stream<std::string>>(&data); }
};

}  // namespace platform::supabase
