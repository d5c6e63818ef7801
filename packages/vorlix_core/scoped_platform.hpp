#pragma once

#include <memory>
#include <utility>

namespace vorlix {

// Puts `platform` in place of Platform::instance() for a scope (a test), and
// the one before back at its end.
template <class Platform>
class ScopedPlatform {
 public:
  explicit ScopedPlatform(std::shared_ptr<Platform> platform) : _previous(Platform::instance()) {
    Platform::setInstance(std::move(platform));
  }
  ~ScopedPlatform() { Platform::setInstance(std::move(_previous)); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  std::shared_ptr<Platform> _previous;
};

}  // namespace vorlix
