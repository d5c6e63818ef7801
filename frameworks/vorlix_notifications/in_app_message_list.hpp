#pragma once

#include <string_view>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"

namespace vorlix::native {

// The pending-message answer, a JSON array, in the order received. A message
// that does not decode is left out with a console line, so one bad message
// cannot block every later fetch; an answer that is not an array throws
// ClientApiError (status 0).
std::vector<InAppMessage> decodeInAppMessageList(std::string_view json);

}  // namespace vorlix::native
