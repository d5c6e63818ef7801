#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix {

// Hands pushes to the SDK through VorlixCorePlatform::instance(). Each answers
// whether the SDK took the push as its own: false on any failure or a null
// answer, never an error.
class VorlixPush {
 public:
  static VorlixPush& instance();

  // Method "handlePushTap" {"data"}: the user opened the push.
  tk::Future<bool> handleTap(nlohmann::ordered_json data);
  // Method "handlePushForeground" {"data"} and "title", "body" when given.
  tk::Future<bool> handleForeground(nlohmann::ordered_json data, std::optional<std::string> title = std::nullopt,
                                    std::optional<std::string> body = std::nullopt);
  // Method "handlePushMessage" {"data"}: a data-only push.
  tk::Future<bool> handleMessage(nlohmann::ordered_json data);

 private:
  VorlixPush() = default;
};

}  // namespace vorlix
