#pragma once

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace quorvel {

// Shared instances by interface type, each built by its builder at the first
// request for it and kept for the life of the locator. A builder that needs
// another type asks the locator, so instances come into being in the order
// they are first used, whatever the order of registration.
//
// Mistakes in the wiring throw std::logic_error naming the type: a second
// registration, a request for a type never registered, a builder that needs
// its own type (directly or through others) or that gives nothing. A builder
// that throws leaves its type unbuilt, so a later request tries again.
// Loop thread only.
class Locator {
 public:
  template <class T>
  using Builder = std::function<std::shared_ptr<T>(Locator&)>;

  Locator() = default;
  Locator(const Locator&) = delete;
  Locator& operator=(const Locator&) = delete;

  template <class T>
  void registerLazySingleton(Builder<T> builder) {
    ErasedBuilder erased;
    if (builder) {
      erased = [builder = std::move(builder)](Locator& locator) -> std::shared_ptr<void> { return builder(locator); };
    }
    add(typeid(T), std::move(erased));
  }

  template <class T>
  std::shared_ptr<T> get() {
    // The stored pointer came from a std::shared_ptr<T>, so it points at the T.
    return std::static_pointer_cast<T>(resolve(typeid(T)));
  }

  template <class T>
  [[nodiscard]] bool isRegistered() const {
    return _entries.count(std::type_index(typeid(T))) != 0;
  }

  // Forgets every registration and instance (the program's shutdown).
  void reset() { _entries.clear(); }

  // Whether the instance of T exists yet (false for a type not registered).
  template <class T>
  [[nodiscard]] bool isBuilt() const {
    auto it = _entries.find(std::type_index(typeid(T)));
    return it != _entries.end() && it->second.instance != nullptr;
  }

 private:
  using ErasedBuilder = std::function<std::shared_ptr<void>(Locator&)>;

  struct Entry {
    ErasedBuilder builder;
    std::shared_ptr<void> instance;
    bool building = false;
  };

  void add(const std::type_info& type, ErasedBuilder builder);
  std::shared_ptr<void> resolve(const std::type_info& type);

  // A node-based map: entries stay put while a builder registers or resolves.
  std::map<std::type_index, Entry> _entries;
};

// The process-wide locator that the program entry fills (setupLocator).
Locator& locator();

}  // namespace quorvel
