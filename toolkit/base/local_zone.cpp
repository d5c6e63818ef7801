/*
 * Picks the time zone by trying sources in order: the override, the TZ variable, the system
 * setting, then UTC. The lookup is repeated on each call, so a change in a source shows at the
 * next one. The helpers turn lookup exceptions into null, which lets current() move on to the next
 * source.
 */
#include "toolkit/base/local_zone.hpp"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tk {

namespace {

std::atomic<const date::time_zone*> overrideZone{nullptr};

// Null when TZ is unset, empty or names no known zone; ":Europe/Paris" is looked up as
// "Europe/Paris".
const date::time_zone* zoneFromEnvironment() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) {
    return nullptr;
  }
  std::string_view name{tz};
  // POSIX allows ":Area/City" to mean a zone file.
  if (name.starts_with(':')) {
    name.remove_prefix(1);
  }
  return name.empty() ? nullptr : findZone(name);
}

const date::time_zone* systemZone() noexcept {
  try {
    return date::current_zone();
  } catch (const std::exception&) {
    return nullptr;
  }
}

const date::time_zone* requireZone(std::string_view zoneName) {
  if (const auto* zone = findZone(zoneName)) {
    return zone;
  }
  throw std::invalid_argument{"unknown time zone: \"" + std::string{zoneName} + "\""};
}

const date::time_zone* requireZone(const date::time_zone* zone) {
  if (zone == nullptr) {
    throw std::invalid_argument{"LocalZone::Override needs a zone"};
  }
  return zone;
}

}  // namespace

const date::time_zone* findZone(std::string_view zoneName) noexcept {
  try {
    return date::locate_zone(zoneName);
  } catch (const std::exception&) {
    return nullptr;
  }
}

const date::time_zone* LocalZone::current() {
  if (const auto* zone = overrideZone.load()) {
    return zone;
  }
  if (const auto* zone = zoneFromEnvironment()) {
    return zone;
  }
  if (const auto* zone = systemZone()) {
    return zone;
  }
  // Only a machine without tz data gets here, and then this throws.
  return date::locate_zone("Etc/UTC");
}

LocalZone::Override::Override(std::string_view zoneName) : Override{requireZone(zoneName)} {}

// requireZone runs before the exchange, so a null zone throws with the current override untouched.
// The outermost Override saves null, and restoring that brings back the normal lookup.
LocalZone::Override::Override(const date::time_zone* zone) : _previous{overrideZone.exchange(requireZone(zone))} {}

LocalZone::Override::~Override() { overrideZone.store(_previous); }

}  // namespace tk
