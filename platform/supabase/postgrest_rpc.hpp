#pragma once

#include <memory>
#include <string_view>

#include "platform/supabase/postgrest_builder.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

struct RpcOptions {
  bool get = false;   // read-only procedures: the arguments go in the query
  bool head = false;  // count only
  CountOption count = CountOption::none;
};

// A call of the remote procedure `name` with named arguments (a JSON object):
// POST /rest/v1/rpc/<name>. Its value comes back as the response's data; a
// procedure returning rows can be filtered and ordered like a table.
PostgrestBuilder rpcCall(std::shared_ptr<const ServiceContext> context, std::string_view name,
                         const nlohmann::json& params = nlohmann::json::object(), RpcOptions options = {});

}  // namespace platform::supabase
