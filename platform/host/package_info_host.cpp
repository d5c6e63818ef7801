/*
 * Answers the app's name, version and build number over a method channel from settings fixed when
 * the host is made, so a later change of the environment does not show.
 */
#include "platform/host/package_info_host.hpp"

#include <cstdlib>

#include "platform/host/detail/project_version.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace platform::host {

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string setting(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : std::move(fallback);
}

}  // namespace

PackageInfoHost::Settings PackageInfoHost::settingsFromEnvironment() {
  Settings settings;
  settings.version = setting("QUORVEL_APP_VERSION", detail::projectVersion());
  settings.buildNumber = setting("QUORVEL_APP_BUILD_NUMBER", "1");
  return settings;
}

PackageInfoHost::PackageInfoHost(std::shared_ptr<tk::BinaryMessenger> messenger, Settings settings)
    : _channel(kChannelName, std::move(messenger)) {
  // The handler owns its settings and does not refer to the host object. A method other than
  // getAll is reported as not implemented.
  _channel.setMethodCallHandler([settings = std::move(settings)](tk::MethodCall call) -> tk::EncodableValue {
    if (call.method != "getAll") throw tk::MissingPluginException();
    return tk::EncodableMap{
        {"appName", settings.appName}, {"version", settings.version}, {"buildNumber", settings.buildNumber}};
  });
}

PackageInfoHost::~PackageInfoHost() { _channel.setMethodCallHandler(nullptr); }

}  // namespace platform::host
