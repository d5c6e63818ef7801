#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/auth_context.hpp"
#include "devbackend/function_registry.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// One call of the app's own API, as unwrapped from an api-proxy envelope.
struct ApiCall {
  std::string method;
  std::string path;
  std::map<std::string, std::string> params;
  std::vector<std::pair<std::string, std::string>> query;
  nlohmann::json body;
  const AuthContext* auth = nullptr;
};

// Routes of the app API behind api-proxy ("/v2/..."), matched by method and a
// pattern with ":name" segments. Later features register theirs.
class ApiRouter {
 public:
  using Handler = std::function<FunctionAnswer(const ApiCall& call)>;

  void add(std::string method, std::string pattern, Handler handler);
  // The api-proxy edge function: checks the envelope and dispatches it.
  FunctionAnswer proxy(const nlohmann::json& envelope, const AuthContext& auth) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Handler handler;
  };
  std::vector<Route> _routes;
};

}  // namespace devbackend
