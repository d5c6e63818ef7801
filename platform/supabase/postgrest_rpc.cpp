/*
 * Turns a procedure name and its arguments into a PostgrestBuilder for the call, with the
 * arguments placed either in the query or in a JSON body.
 */
#include "platform/supabase/postgrest_rpc.hpp"

#include "platform/http/url.hpp"
#include "platform/supabase/detail/postgrest_format.hpp"

namespace platform::supabase {

PostgrestBuilder rpcCall(std::shared_ptr<const ServiceContext> context, std::string_view name,
                         const nlohmann::json& params, RpcOptions options) {
  PostgrestBuilder::State s;
  s.context = std::move(context);
  s.pathPrefix = "/rest/v1/rpc/";
  s.name = std::string(name);
  s.count = options.count;
  if (options.get || options.head) {
    // HEAD wins when both options are set.
    s.method = options.head ? "HEAD" : "GET";
    if (params.is_object()) {
      for (const auto& [key, value] : params.items()) {
        s.query.emplace_back(key, value.is_array() ? detail::formatArrayLiteral(value) : detail::formatOperand(value));
      }
    }
  } else {
    s.method = "POST";
    // A null argument value still sends an empty JSON object.
    s.body = params.is_null() ? std::string("{}") : params.dump();
  }
  return PostgrestBuilder(std::move(s));
}

}  // namespace platform::supabase
