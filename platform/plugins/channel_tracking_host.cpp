/*
 * Asks the host for tracking facts and checks each answer before handing it on. Every public
 * method passes a copy of its channel and a fixed method name to a coroutine helper, which awaits
 * the reply and either converts it or throws. The thrown error names the method and prints the
 * answer.
 */
#include "platform/plugins/channel_tracking_host.hpp"

#include <stdexcept>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

std::runtime_error malformedTrackingAnswer(const std::string& method, const tk::EncodableValue& answer) {
  return std::runtime_error("tracking host answered " + method + " with " + answer.debugString());
}

tk::Future<TrackingAuthorizationStatus> invokeForStatus(tk::MethodChannel channel, std::string method) {
  const auto answer = co_await channel.invokeMethod(method);
  const auto name = answer.asString();
  // An answer that is not text and a name the lookup does not know both leave status empty, so one
  // check below covers both.
  const auto status = name ? trackingAuthorizationStatusNamed(*name) : std::nullopt;
  if (!status) throw malformedTrackingAnswer(method, answer);
  co_return *status;
}

tk::Future<std::optional<std::string>> invokeForText(tk::MethodChannel channel, std::string method, bool nullable) {
  const auto answer = co_await channel.invokeMethod(method);
  // With nullable false, a null goes on to the text check and is thrown as malformed.
  if (nullable && answer.isNull()) co_return std::nullopt;
  auto text = answer.asString();
  if (!text) throw malformedTrackingAnswer(method, answer);
  co_return text;
}

tk::Future<std::string> invokeForRequiredText(tk::MethodChannel channel, std::string method) {
  // Passing false rules out an empty result, which is what makes the dereference below valid.
  auto text = co_await invokeForText(std::move(channel), std::move(method), false);
  co_return std::move(*text);
}

}  // namespace

tk::Future<TrackingAuthorizationStatus> ChannelTrackingHost::trackingAuthorizationStatus() {
  return invokeForStatus(_channel, "getTrackingAuthorizationStatus");
}

tk::Future<TrackingAuthorizationStatus> ChannelTrackingHost::requestTrackingAuthorization() {
  return invokeForStatus(_channel, "requestTrackingAuthorization");
}

tk::Future<std::string> ChannelTrackingHost::advertisingIdentifier() {
  return invokeForRequiredText(_channel, "getAdvertisingIdentifier");
}

tk::Future<std::optional<std::string>> ChannelTrackingHost::identifierForVendor() {
  return invokeForText(_channel, "getIdentifierForVendor", true);
}

}  // namespace platform::plugins
