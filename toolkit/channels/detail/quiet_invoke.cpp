/*
 * Awaits a method call on a channel and turns a std::exception from it into a console line and
 * nullopt.
 */
#include "toolkit/channels/detail/quiet_invoke.hpp"

#include "toolkit/base/logger.hpp"

namespace tk::detail {

Future<std::optional<EncodableValue>> invokeQuietly(MethodChannel channel, std::string tag, std::string method,
                                                    EncodableValue arguments) {
  std::string failure;
  try {
    // Awaited inside the try, so that a failure that arrives later is still caught here.
    co_return co_await channel.invokeMethod(method, std::move(arguments));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  Log::console("[{}] {} failed: {}", tag, method, failure);
  co_return std::nullopt;
}

}  // namespace tk::detail
