/*
 * Sends vibration requests to the host: the public methods pick an argument, send forwards it, and
 * a free coroutine awaits the single method call they share.
 */
#include "toolkit/channels/haptic_feedback_channel.hpp"

#include "toolkit/channels/detail/quiet_invoke.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

namespace {
Future<void> vibrateWith(MethodChannel channel, EncodableValue type) {
  co_await detail::invokeQuietly(std::move(channel), "HapticFeedback", "HapticFeedback.vibrate", std::move(type));
}
}  // namespace

HapticFeedbackChannel::HapticFeedbackChannel(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::string(SystemChannels::platform), std::move(messenger)) {}

// An empty value in place of a type name is what marks the plain vibration.
Future<void> HapticFeedbackChannel::vibrate() const { return send({}); }
Future<void> HapticFeedbackChannel::lightImpact() const { return send("HapticFeedbackType.lightImpact"); }
Future<void> HapticFeedbackChannel::mediumImpact() const { return send("HapticFeedbackType.mediumImpact"); }
Future<void> HapticFeedbackChannel::heavyImpact() const { return send("HapticFeedbackType.heavyImpact"); }
Future<void> HapticFeedbackChannel::selectionClick() const { return send("HapticFeedbackType.selectionClick"); }

// Passes a copy of _channel, so the coroutine needs nothing from this object once it has started.
Future<void> HapticFeedbackChannel::send(EncodableValue type) const { return vibrateWith(_channel, std::move(type)); }

}  // namespace tk
