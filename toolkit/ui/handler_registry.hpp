#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/base/json.hpp"

namespace tk {

// The callbacks behind the render tree's handler ids. A host (or the test
// harness) fires them by id with a JSON payload: a tap's local position, a
// drag's delta and velocity, an edited text.
class HandlerRegistry {
 public:
  using Handler = std::function<void(const nlohmann::json& payload)>;
  using Id = std::int64_t;

  Id add(Handler handler);
  void set(Id id, Handler handler);
  void remove(Id id);
  bool contains(Id id) const { return _handlers.contains(id); }
  std::size_t size() const noexcept { return _handlers.size(); }
  // False when no handler has this id (any more).
  bool dispatch(Id id, const nlohmann::json& payload = nlohmann::json::object());

 private:
  std::unordered_map<Id, Handler> _handlers;
  Id _nextId = 1;
};

// What a render primitive offers to the registry: event name and callback.
class HandlerSet {
 public:
  void add(std::string event, HandlerRegistry::Handler handler) {
    _entries.emplace_back(std::move(event), std::move(handler));
  }
  bool empty() const noexcept { return _entries.empty(); }
  std::vector<std::pair<std::string, HandlerRegistry::Handler>>& entries() noexcept { return _entries; }

 private:
  std::vector<std::pair<std::string, HandlerRegistry::Handler>> _entries;
};

}  // namespace tk
