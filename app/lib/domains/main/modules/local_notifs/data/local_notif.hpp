#pragma once

#include <cstdint>
#include <string>

#include "toolkit/base/date_time.hpp"

namespace quorvel {

// One reminder as the catalogue builds it: texts already translated, `date`
// the first delivery (local time).
struct LocalNotif {
  std::int32_t id = 0;
  // The name of its LocalNotifSlug value.
  std::string slug;
  std::string title;
  std::string body;
  tk::DateTime date = tk::DateTime::utc(1970);

  friend bool operator==(const LocalNotif&, const LocalNotif&) = default;
};

}  // namespace quorvel
