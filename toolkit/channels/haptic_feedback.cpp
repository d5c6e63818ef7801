/*
 * Turns each kind of vibration into one "HapticFeedback.vibrate" call on the platform channel. The
 * public methods differ only in the type they hand to send, which copies the channel into a
 * coroutine that makes the call.
 */
#include "toolkit/channels/haptic_feedback.hpp"

#include "toolkit/channels/detail/quiet_invoke.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

namespace {
// Takes the channel by value: the coroutine owns its copy, so the call can outlast the object that
// started it.
Future<void> vibrateWith(MethodChannel channel, EncodableValue type) {
  co_await detail::invokeQuietly(std::move(channel), "HapticFeedback", "HapticFeedback.vibrate", std::move(type));
}
}  // namespace

HapticFeedback::HapticFeedback(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::string(SystemChannels::platform), std::move(messenger)) {}

Future<void> HapticFeedback::vibrate() const { return send({}); }
Future<void> HapticFeedback::lightImpact() const { return send("HapticFeedbackType.lightImpact"); }
Future<void> HapticFeedback::mediumImpact() const { return send("HapticFeedbackType.mediumImpact"); }
Future<void> HapticFeedback::heavyImpact() const { return send("HapticFeedbackType.heavyImpact"); }
Future<void> HapticFeedback::selectionClick() const { return send("HapticFeedbackType.selectionClick"); }

Future<void> HapticFeedback::send(EncodableValue type) const { return vibrateWith(_channel, std::move(type)); }

}  // namespace tk
