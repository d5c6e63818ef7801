/*
 * Turns a platform call of the views toolkit into a method call on one of the host's system
 * channels and lets it run without awaiting it. The sending coroutine takes its parameters by
 * value, because the caller's PlatformCall may be gone before the host answers. Failures end in
 * the log through invokeQuietly.
 */
#include "toolkit/channels/channel_platform_messenger.hpp"

#include "toolkit/async/spawn.hpp"
#include "toolkit/channels/detail/quiet_invoke.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

namespace {
Future<void> sendQuietly(MethodChannel channel, std::string tag, std::string method, EncodableValue arguments) {
  co_await detail::invokeQuietly(std::move(channel), std::move(tag), std::move(method), std::move(arguments));
}
}  // namespace

void ChannelPlatformMessenger::send(const PlatformCall& call) {
  const bool textInput = call.method.rfind("TextInput.", 0) == 0;
  EncodableValue arguments;
  if (call.method == "HapticFeedback.vibrate") {
    // The toolkit names the kind; the channel carries the host's type name, none for a plain vibration.
    if (call.arguments.is_string() && call.arguments.get<std::string>() != "vibrate") {
      // A kind of "lightImpact" is sent as "HapticFeedbackType.lightImpact".
      arguments = EncodableValue("HapticFeedbackType." + call.arguments.get<std::string>());
    }
  } else if (!call.arguments.is_null()) {
    arguments = EncodableValue::fromJson(call.arguments);
  }
  const auto channel = textInput ? SystemChannels::textInput : SystemChannels::platform;
  // The log tag is the part before the first dot, "TextInput" for "TextInput.show"; a name without
  // a dot is its own tag.
  const auto dot = call.method.find('.');
  spawn(sendQuietly(MethodChannel(std::string(channel), _messenger),
                    dot == std::string::npos ? call.method : call.method.substr(0, dot), call.method,
                    std::move(arguments)));
}

}  // namespace tk
