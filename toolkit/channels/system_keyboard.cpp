/*
 * Asks the host to open or close the software keyboard; both requests go through one coroutine
 * that awaits a quiet call tagged "TextInput".
 */
#include "toolkit/channels/system_keyboard.hpp"

#include "toolkit/channels/detail/quiet_invoke.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

namespace {
// Takes its parameters by value so that the coroutine owns them across the suspension.
Future<void> call(MethodChannel channel, std::string method) {
  co_await detail::invokeQuietly(std::move(channel), "TextInput", std::move(method));
}
}  // namespace

SystemKeyboard::SystemKeyboard(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::string(SystemChannels::textInput), std::move(messenger)) {}

Future<void> SystemKeyboard::show() const { return call(_channel, "TextInput.show"); }
Future<void> SystemKeyboard::hide() const { return call(_channel, "TextInput.hide"); }

}  // namespace tk
