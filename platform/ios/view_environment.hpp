#pragma once

#include <compare>
#include <optional>
#include <string_view>

#include "platform/ios/widget_family.hpp"

namespace ios {

struct OperatingSystemVersion {
  int major = 17;
  int minor = 0;
  int patch = 0;

  [[nodiscard]] bool isAtLeast(int wantedMajor, int wantedMinor = 0) const {
    return major != wantedMajor ? major > wantedMajor : minor >= wantedMinor;
  }
  // "16.4" or "17.0.1".
  static std::optional<OperatingSystemVersion> parse(std::string_view text);

  friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// What a view reads from its environment: the family it is drawn in and the
// system it runs on (for the run-time version checks that choose between
// facilities).
struct ViewEnvironment {
  WidgetFamily family = WidgetFamily::systemSmall;
  OperatingSystemVersion systemVersion;
};

}  // namespace ios
