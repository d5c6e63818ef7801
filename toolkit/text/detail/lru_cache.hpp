#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace tk::detail {

// A map keeping its `capacity` most recently used entries.
template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity) : _capacity(capacity == 0 ? 1 : capacity) {}

  // The value, now the most recent; null when absent.
  Value* find(const Key& key) {
    const auto it = _entries.find(key);
    if (it == _entries.end()) return nullptr;
    _order.splice(_order.begin(), _order, it->second.position);
    return &it->second.value;
  }

  Value& put(Key key, Value value) {
    if (Value* existing = find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    const auto it = _entries.emplace(std::move(key), Entry{std::move(value), {}}).first;
    _order.push_front(&it->first);
    it->second.position = _order.begin();
    if (_entries.size() > _capacity) {
      const Key* oldest = _order.back();
      _order.pop_back();
      _entries.erase(*oldest);
    }
    return it->second.value;
  }

  std::size_t size() const { return _entries.size(); }
  void clear() {
    _order.clear();
    _entries.clear();
  }

 private:
  using Order = std::list<const Key*>;  // most recent first; keys live in the map's nodes
  struct Entry {
    Value value;
    typename Order::iterator position;
  };
  std::size_t _capacity;
  Order _order;
  std::unordered_map<Key, Entry, Hash> _entries;
};

}  // namespace tk::detail
