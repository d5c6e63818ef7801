/*
 * Fetches the app's name, version and build number from the host in one call and checks the answer
 * before handing it out.
 */
#include "platform/plugins/channel_package_info_provider.hpp"

#include <stdexcept>
#include <string>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

// Quotes the whole answer, so the message shows what the host really sent.
std::runtime_error malformedInfo(const tk::EncodableValue& answer, const std::string& why) {
  return std::runtime_error("package info answered " + answer.debugString() + ": " + why);
}

// Missing and null fields read as empty text; a field of another type fails the call with its key
// in the message.
std::string infoText(const tk::EncodableMap& map, const char* key, const tk::EncodableValue& answer) {
  const auto* value = map.find(key);
  if (value == nullptr || value->isNull()) return {};
  auto text = value->asString();
  if (!text) throw malformedInfo(answer, std::string(key) + " is not a text");
  return *text;
}

tk::Future<PackageInfo> askPackageInfo(tk::MethodChannel channel) {
  const auto answer = co_await channel.invokeMethod("getAll");
  const auto* map = answer.getIf<tk::EncodableMap>();
  if (map == nullptr) throw malformedInfo(answer, "not a map");
  PackageInfo info{.appName = infoText(*map, "appName", answer),
                   .version = infoText(*map, "version", answer),
                   .buildNumber = infoText(*map, "buildNumber", answer)};
  // infoText gives the same empty text for a missing, null or empty version, so this one check
  // refuses the three cases.
  if (info.version.empty()) throw malformedInfo(answer, "no version");
  co_return info;
}

}  // namespace

tk::Future<PackageInfo> ChannelPackageInfoProvider::fromPlatform() { return askPackageInfo(_channel); }

}  // namespace platform::plugins
