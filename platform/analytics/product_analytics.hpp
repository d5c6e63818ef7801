#pragma once

#include <optional>
#include <string>

#include "toolkit/base/json.hpp"

namespace platform {

// Product analytics as the app sees it: events and screen views with plain
// properties. Calls return at once; delivery is the client's business and
// never fails towards the caller.
class ProductAnalytics {
 public:
  virtual ~ProductAnalytics() = default;
  virtual void capture(std::string event, std::optional<nlohmann::ordered_json> properties) = 0;
  virtual void screen(std::string screenName, std::optional<nlohmann::ordered_json> properties) = 0;
};

}  // namespace platform
