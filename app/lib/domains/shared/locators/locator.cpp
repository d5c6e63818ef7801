/*
 * Keeps one entry per type: add() stores a type-erased builder, and resolve() runs it at the first
 * request and caches the result. Builders receive the locator itself, so resolve() re-enters for
 * the types they depend on. A type has to be registered before a request reaches it, directly or
 * through a builder.
 */
#include "app/lib/domains/shared/locators/locator.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorvel {

namespace {

// "quorvel::CoachRepository" rather than the mangled name.
std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

[[noreturn]] void throwLocatorError(const std::string& what, const std::type_info& type) {
  throw std::logic_error("Locator: " + demangledTypeName(type) + " " + what);
}

}  // namespace

void Locator::add(const std::type_info& type, ErasedBuilder builder) {
  if (!builder) throwLocatorError("has no builder", type);
  // try_emplace leaves an existing entry untouched, so the first builder survives a refused second
  // registration.
  auto [it, inserted] = _entries.try_emplace(std::type_index(type));
  if (!inserted) throwLocatorError("is already registered", type);
  it->second.builder = std::move(builder);
}

std::shared_ptr<void> Locator::resolve(const std::type_info& type) {
  auto it = _entries.find(std::type_index(type));
  if (it == _entries.end()) throwLocatorError("is not registered", type);
  Entry& entry = it->second;
  if (entry.instance) return entry.instance;
  // Without this a cycle between builders would recurse until the stack ends.
  if (entry.building) throwLocatorError("is needed by its own builder", type);

  entry.building = true;
  // The destructor clears the flag on a throw as well as on return; otherwise a failed builder
  // would look like a cycle at the next request.
  struct Reset {
    Entry& entry;
    ~Reset() { entry.building = false; }
  } reset{entry};
  auto instance = entry.builder(*this);
  if (!instance) throwLocatorError("has a builder that gave nothing", type);
  entry.instance = std::move(instance);
  return entry.instance;
}

Locator& locator() {
  static Locator instance;
  return instance;
}

}  // namespace quorvel
