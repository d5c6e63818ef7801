/*
 * Runs a named handler inside one database transaction and turns its FunctionAnswer into an HTTP
 * response. The name, the user, the method and the body are checked in that order, before the
 * transaction opens. Handlers write through the store, which gathers change events until they are
 * taken or discarded here.
 */
#include "devbackend/function_registry.hpp"

#include "toolkit/base/logger.hpp"

namespace devbackend {

void FunctionRegistry::add(std::string name, Handler handler) { _functions[std::move(name)] = std::move(handler); }

HttpResponse FunctionRegistry::invoke(const HttpRequest& request, const AuthContext& auth, std::string_view name) {
  const auto it = _functions.find(name);
  if (it == _functions.end()) {
    return HttpResponse::json(404, {{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
  }
  if (!auth.isUser()) return HttpResponse::json(401, {{"code", 401}, {"message", "Invalid JWT"}});
  if (request.method != "POST") {
    return HttpResponse::json(405, {{"error", "method_not_allowed"}, {"message", "Edge functions take POST"}});
  }
  nlohmann::json body = nlohmann::json::object();
  if (!request.body.empty()) {
    body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded()) {
      return HttpResponse::json(400, {{"error", "invalid_json"}, {"message", "The body is not valid JSON"}});
    }
  }
  try {
    Database::Transaction transaction{_store.db()};
    FunctionAnswer answer = it->second(body, auth);
    // Returning without a commit lets the Transaction's destructor roll back, so a refusal undoes
    // the handler's earlier writes.
    if (answer.status >= 400) {
      _store.discardEvents();
      return HttpResponse::json(answer.status, answer.body);
    }
    // Events are published after the commit, so subscribers are not told of changes that could
    // still be rolled back.
    transaction.commit();
    auto events = _store.takeEvents();
    if (!events.empty() && _publish) _publish(std::move(events));
    return HttpResponse::json(answer.status, answer.body);
  } catch (const DatabaseError& error) {
    _store.discardEvents();
    tk::Log::console("[functions] {} failed: {}", name, error.what());
    return HttpResponse::json(500, {{"error", "internal_error"}, {"message", "database error"}});
  }
}

}  // namespace devbackend
