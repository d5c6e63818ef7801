#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/supabase/function_response.hpp"
#include "platform/supabase/service_context.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

struct FunctionInvokeOptions {
  // Sent as application/json, text/plain or application/octet-stream unless
  // `headers` names a Content-Type.
  std::variant<std::monostate, nlohmann::json, std::string, Bytes> body;
  HttpHeaders headers;  // beside (and over) the client's own
  std::string method = "POST";
};

// The edge functions: POST /functions/v1/<name>.
class FunctionsClient {
 public:
  explicit FunctionsClient(std::shared_ptr<const ServiceContext> context) : _context(std::move(context)) {}

  // The whole answer, decoded by its content type. A status outside 200-299
  // fails with FunctionException; no answer, with HttpError.
  tk::Future<FunctionResponse> invoke(std::string name, FunctionInvokeOptions options = {}) const;
  // As invoke, but a text/event-stream answer comes as a stream of byte chunks
  // while it is written; cancelling the stream's subscription stops it.
  tk::Future<FunctionResponse> invokeStreamed(std::string name, FunctionInvokeOptions options = {}) const;

 private:
  static tk::Future<FunctionResponse> run(std::shared_ptr<const ServiceContext> context, std::string name,
                                          FunctionInvokeOptions options, bool streamed);

  std::shared_ptr<const ServiceContext> _context;
};

}  // namespace platform::supabase
