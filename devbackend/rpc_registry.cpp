/*
 * Looks up a stored handler by name and checks the request's arguments against its parameter lists
 * before any transaction opens. The handler then changes rows through the store. A failure answers
 * with an error and drops the queued events, while success commits first and publishes afterwards.
 */
#include "devbackend/rpc_registry.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "toolkit/base/logger.hpp"

namespace devbackend {

void RpcRegistry::add(std::string name, Procedure procedure) { _procedures[std::move(name)] = std::move(procedure); }

HttpResponse RpcRegistry::call(const HttpRequest& request, const AuthContext& auth, std::string_view name) {
  const auto missing = [&](std::string_view shown) {
    return ApiError{404, "PGRST202",
                    fmt::format("Could not find the function public.{} in the schema cache", shown.substr(0, 200)),
                    std::nullopt, std::nullopt}
        .toResponse();
  };
  const auto it = _procedures.find(name);
  if (it == _procedures.end()) return missing(name);
  const Procedure& procedure = it->second;

  nlohmann::json args = nlohmann::json::object();
  if (request.method == "POST") {
    // An empty POST body keeps args as an empty object, so a procedure without mandatory
    // parameters can be called with no body.
    if (!request.body.empty()) {
      args = nlohmann::json::parse(request.body, nullptr, false);
      if (args.is_discarded() || !args.is_object()) {
        return ApiError::badRequest("PGRST102", "Empty or invalid json").toResponse();
      }
    }
  } else if (request.method == "GET") {
    for (const auto& [key, value] : request.query) args[key] = value;
  } else {
    return ApiError{405, "PGRST101", "Only GET and POST are allowed for functions", std::nullopt, std::nullopt}
        .toResponse();
  }
  // Only names in parameters are accepted, so an entry in optional must be listed in parameters
  // too or it is refused here.
  for (const auto& [key, value] : args.items()) {
    if (std::find(procedure.parameters.begin(), procedure.parameters.end(), key) == procedure.parameters.end()) {
      return missing(fmt::format("{}({})", name, key));
    }
  }
  for (const auto& parameter : procedure.parameters) {
    const bool optional =
        std::find(procedure.optional.begin(), procedure.optional.end(), parameter) != procedure.optional.end();
    if (!optional && !args.contains(parameter)) return missing(fmt::format("{}({})", name, parameter));
  }
  // Runs after the argument checks, so a signed-out caller with a wrong argument gets the 404, not
  // this 401.
  if (procedure.requiresUser && !auth.isUser()) {
    return ApiError{401, "42501", fmt::format("permission denied for function {}", name), std::nullopt, std::nullopt}
        .toResponse();
  }
  try {
    Database::Transaction transaction{_store.db()};
    auto result = procedure.handler(args, auth);
    if (!result) {
      _store.discardEvents();
      return result.error().toResponse();
    }
    transaction.commit();
    // Events are taken only after the commit, so subscribers are not told of rows that failed to
    // commit.
    auto events = _store.takeEvents();
    if (!events.empty() && _publish) _publish(std::move(events));
    return HttpResponse::json(200, *result);
  } catch (const DatabaseError& error) {
    _store.discardEvents();
    tk::Log::console("[rpc] {} failed: {}", name, error.what());
    return ApiError{500, "XX000", "database error", std::nullopt, std::nullopt}.toResponse();
  }
}

}  // namespace devbackend
