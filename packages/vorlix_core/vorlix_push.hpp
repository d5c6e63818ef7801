#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix {

// The SDK's push router: hands a push's data (a JSON object) to the native
// side over "vorlix_core". Each answers whether the SDK took the push as its
// own; false on any failure or a null answer, never an error.
class VorlixPush {
 public:
  virtual ~VorlixPush() = default;

  // Method "handlePushTap" {"data"}: the user opened the push.
  virtual tk::Future<bool> handleTap(nlohmann::ordered_json data) = 0;
  // Method "handlePushForeground" {"data", "title", "body"} (title and body
  // left out when absent): a push shown while the app is in front.
  virtual tk::Future<bool> handleForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                            std::optional<std::string> body) = 0;
  // Method "handlePushMessage" {"data"}: a data-only push.
  virtual tk::Future<bool> handleMessage(nlohmann::ordered_json data) = 0;
};

}  // namespace vorlix
