#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "devbackend/auth_context.hpp"
#include "devbackend/http_message.hpp"
#include "devbackend/rest_service.hpp"
#include "devbackend/table_store.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// What an edge function or an API route answers: a status and a JSON body.
struct FunctionAnswer {
  int status = 200;
  nlohmann::ordered_json body;
};

// /functions/v1/<name>: edge functions registered by the features that need
// them. Each runs for a signed-in user, in one transaction.
class FunctionRegistry {
 public:
  using Handler = std::function<FunctionAnswer(const nlohmann::json& body, const AuthContext& auth)>;

  FunctionRegistry(TableStore& store, ChangePublisher publish) : _store(store), _publish(std::move(publish)) {}

  void add(std::string name, Handler handler);
  HttpResponse invoke(const HttpRequest& request, const AuthContext& auth, std::string_view name);

 private:
  TableStore& _store;
  ChangePublisher _publish;
  std::map<std::string, Handler, std::less<>> _functions;
};

}  // namespace devbackend
