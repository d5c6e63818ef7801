#pragma once

#include <date/tz.h>

#include <string_view>

namespace tk {

// The device's time zone. Process-wide on purpose: there is one device.
class LocalZone {
 public:
  LocalZone() = delete;

  // The innermost Override if any, else $TZ when it names a known zone,
  // else the system zone, else UTC. Never null.
  static const date::time_zone* current();

  // Replaces the zone for its lifetime (tests). Overrides nest; destroy them
  // in reverse order.
  class Override {
   public:
    // Throws std::invalid_argument for a name the tz database does not know.
    explicit Override(std::string_view zoneName);
    explicit Override(const date::time_zone* zone);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    const date::time_zone* _previous;
  };
};

// The named zone, or null when the tz database does not know it.
const date::time_zone* findZone(std::string_view zoneName) noexcept;

}  // namespace tk
