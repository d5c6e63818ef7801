#pragma once

#include <tl/expected.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/api_error.hpp"
#include "devbackend/auth_context.hpp"
#include "devbackend/http_message.hpp"
#include "devbackend/rest_service.hpp"
#include "devbackend/table_store.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// /rest/v1/rpc/<name>: remote procedures registered by the features that need
// them. Each call runs in one transaction; its row changes reach realtime.
class RpcRegistry {
 public:
  using Handler = std::function<tl::expected<nlohmann::ordered_json, ApiError>(const nlohmann::json& args,
                                                                              const AuthContext& auth)>;
  struct Procedure {
    std::vector<std::string> parameters;
    // Parameters that may be left out.
    std::vector<std::string> optional;
    bool requiresUser = true;
    Handler handler;
  };

  RpcRegistry(TableStore& store, ChangePublisher publish) : _store(store), _publish(std::move(publish)) {}

  void add(std::string name, Procedure procedure);
  HttpResponse call(const HttpRequest& request, const AuthContext& auth, std::string_view name);

 private:
  TableStore& _store;
  ChangePublisher _publish;
  std::map<std::string, Procedure, std::less<>> _procedures;
};

}  // namespace devbackend
