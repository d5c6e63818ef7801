#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk::detail {

// For the system wrappers, which never fail outward: the result, or nullopt
// after a console line "[<tag>] <method> failed: <error>".
Future<std::optional<EncodableValue>> invokeQuietly(MethodChannel channel, std::string tag, std::string method,
                                                    EncodableValue arguments = {});

}  // namespace tk::detail
