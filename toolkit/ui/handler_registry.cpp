#include "toolkit/ui/handler_registry.hpp"

namespace tk {

HandlerRegistry::Id HandlerRegistry::add(Handler handler) {
  const Id id = _nextId++;
  _handlers.emplace(id, std::move(handler));
  return id;
}

void HandlerRegistry::set(Id id, Handler handler) { _handlers[id] = std::move(handler); }

void HandlerRegistry::remove(Id id) { _handlers.erase(id); }

bool HandlerRegistry::dispatch(Id id, const nlohmann::json& payload) {
  auto it = _handlers.find(id);
  if (it == _handlers.end()) return false;
  // A copy: the handler may rebuild the tree that owns it.
  Handler handler = it->second;
  if (handler) handler(payload);
  return true;
}

}  // namespace tk
