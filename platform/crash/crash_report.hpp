#pragma once

#include <optional>
#include <string>

#include "toolkit/base/date_time.hpp"

namespace platform {

// One error handed to crash reporting. `error` is the short name callers give
// ("json_parsing_error", "sheet_created_error: ..."); fatal errors come from
// the uncaught-error handlers, everything the app reports itself is non-fatal.
struct CrashReport {
  std::string error;
  std::optional<std::string> reason;
  std::optional<std::string> stack;
  bool fatal = false;
  // Stamped by the reporter when it records the report.
  std::optional<tk::DateTime> recordedAt;

  friend bool operator==(const CrashReport&, const CrashReport&) = default;
};

}  // namespace platform
