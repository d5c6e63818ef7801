/*
 * Turns orientation and overlay-style settings into method calls on the platform channel. Both
 * setters build their complete arguments first and hand them to one helper coroutine, which sends
 * them through detail::invokeQuietly.
 */
#include "toolkit/channels/system_chrome.hpp"

#include "toolkit/channels/detail/quiet_invoke.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

namespace {

// Takes everything by value so that the coroutine frame owns it; the pending future then depends
// on neither the SystemChrome nor the caller's arguments.
Future<void> call(MethodChannel channel, std::string method, EncodableValue arguments) {
  co_await detail::invokeQuietly(std::move(channel), "SystemChrome", std::move(method), std::move(arguments));
}

EncodableValue brightness(const std::optional<Brightness>& value) {
  if (!value) return {};
  return *value == Brightness::light ? "Brightness.light" : "Brightness.dark";
}

EncodableValue colour(const std::optional<std::uint32_t>& value) {
  if (!value) return {};
  return *value;  // 0xFFxxxxxx does not fit in 32 signed bits: it travels as an int64
}

}  // namespace

EncodableMap SystemUiOverlayStyle::toEncodable() const {
  // All five keys are present in the map, with null for a field that is not set.
  return EncodableMap{
      {"statusBarColor", colour(statusBarColor)},
      {"statusBarBrightness", brightness(statusBarBrightness)},
      {"statusBarIconBrightness", brightness(statusBarIconBrightness)},
      {"systemNavigationBarColor", colour(systemNavigationBarColor)},
      {"systemNavigationBarIconBrightness", brightness(systemNavigationBarIconBrightness)},
  };
}

SystemChrome::SystemChrome(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::string(SystemChannels::platform), std::move(messenger)) {}

// Not a coroutine itself, so the referenced vector is read in full before returning and may be
// destroyed while the future is pending.
Future<void> SystemChrome::setPreferredOrientations(const std::vector<DeviceOrientation>& orientations) const {
  EncodableList names;
  for (auto orientation : orientations) names.emplace_back(deviceOrientationName(orientation));
  return call(_channel, "SystemChrome.setPreferredOrientations", std::move(names));
}

Future<void> SystemChrome::setSystemUiOverlayStyle(const SystemUiOverlayStyle& style) const {
  return call(_channel, "SystemChrome.setSystemUIOverlayStyle", style.toEncodable());
}

}  // namespace tk
