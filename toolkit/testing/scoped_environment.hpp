#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tk::testing {

// Sets (or, with a null value, clears) an environment variable for one scope,
// then puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : _name(name) {
    if (const char* old = std::getenv(name)) _saved = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (_saved) {
      ::setenv(_name, _saved->c_str(), 1);
    } else {
      ::unsetenv(_name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* _name;
  std::optional<std::string> _saved;
};

}  // namespace tk::testing
