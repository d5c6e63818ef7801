/*
 * Tests how the current zone is chosen: an active LocalZone::Override wins, then a $TZ that names
 * a known zone, then the system's zone. Overrides and ScopedTz both restore the earlier state when
 * they leave scope, so nesting follows the blocks. $TZ belongs to the whole process, so each
 * change is scoped to one test or one case.
 */
#include "toolkit/base/local_zone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace tk {
namespace {

// Sets $TZ for one test and puts back what was there.
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    // Copied into a string because setenv may invalidate what getenv returned. A variable set to
    // "" stays distinct from an unset one, which leaves _old empty.
    if (const char* old = std::getenv("TZ")) {
      _old = old;
    }
    value ? ::setenv("TZ", value, 1) : ::unsetenv("TZ");
  }
  ~ScopedTz() { _old ? ::setenv("TZ", _old->c_str(), 1) : ::unsetenv("TZ"); }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

 private:
  std::optional<std::string> _old;
};

TEST(LocalZoneTest, OverridesNestAndRestore) {
  // With $TZ unset, the zone noted next does not depend on the environment the test runs in.
  ScopedTz tz{nullptr};
  const auto* system = LocalZone::current();
  {
    LocalZone::Override paris{"Europe/Paris"};
    EXPECT_EQ(LocalZone::current()->name(), "Europe/Paris");
    {
      LocalZone::Override newYork{findZone("America/New_York")};
      EXPECT_EQ(LocalZone::current()->name(), "America/New_York");
    }
    EXPECT_EQ(LocalZone::current()->name(), "Europe/Paris");
  }
  EXPECT_EQ(LocalZone::current(), system);
}

TEST(LocalZoneTest, UnknownZoneIsRejected) {
  EXPECT_THROW(LocalZone::Override{"Europe/Atlantis"}, std::invalid_argument);
  // The cast picks the constructor that takes a zone pointer, which must refuse null just as the
  // other refuses an unknown name.
  EXPECT_THROW(LocalZone::Override{static_cast<const date::time_zone*>(nullptr)}, std::invalid_argument);
  EXPECT_EQ(findZone("Europe/Atlantis"), nullptr);
  EXPECT_EQ(findZone(""), nullptr);
}

TEST(LocalZoneTest, FollowsTzUnlessOverridden) {
  const std::string system = date::current_zone()->name();
  struct Case {
    const char* tz;
    std::string expected;
  };
  // A leading colon is dropped before the lookup; a POSIX rule string is no zone name and falls
  // back to the system's zone, as an unknown or empty one does.
  for (const auto& [tz, expected] : {
           Case{"Asia/Tokyo", "Asia/Tokyo"},
           Case{":America/Santiago", "America/Santiago"},
           Case{"Not/AZone", system},
           Case{"CET-1CEST,M3.5.0,M10.5.0/3", system},
           Case{"", system},
           Case{nullptr, system},
       }) {
    ScopedTz scoped{tz};
    EXPECT_EQ(LocalZone::current()->name(), expected) << (tz ? tz : "(unset)");
  }
  ScopedTz scoped{"Asia/Tokyo"};
  LocalZone::Override paris{"Europe/Paris"};
  EXPECT_EQ(LocalZone::current()->name(), "Europe/Paris");
}

}  // namespace
}  // namespace tk
