/*
 * Serves the link channel by checking a link's form before the opener sees it. Both methods take
 * their argument through the same reader and judge it with the same check, so "canLaunch" and
 * "launch" agree on what is acceptable. The result of "launch" also depends on the opener.
 */
#include "platform/host/url_launcher_host.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace {

bool isUrlSchemeCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Arguments that are no map, a missing "url" and a value that is not text all end in the same
// error. An empty text passes here and is later answered with false.
std::string launcherUrlArgument(const tk::MethodCall& call) {
  const auto* arguments = call.arguments.getIf<tk::EncodableMap>();
  const auto* url = arguments == nullptr ? nullptr : arguments->find("url");
  auto text = url == nullptr ? std::nullopt : url->asString();
  if (!text) throw tk::PlatformException("invalid_args", call.method + " needs {\"url\": text}");
  return *text;
}

}  // namespace

UrlLauncherHost::UrlLauncherHost(std::shared_ptr<tk::BinaryMessenger> messenger, Opener opener)
    : _channel(kChannelName, std::move(messenger)) {
  _channel.setMethodCallHandler([opener = std::move(opener)](tk::MethodCall call) -> tk::EncodableValue {
    if (call.method == "canLaunch") return isLaunchable(launcherUrlArgument(call));
    if (call.method == "launch") {
      const auto url = launcherUrlArgument(call);
      // The opener runs only if the check passes; a refused link gives false, not an error.
      return isLaunchable(url) && opener(url);
    }
    throw tk::MissingPluginException();
  });
}

UrlLauncherHost::~UrlLauncherHost() { _channel.setMethodCallHandler(nullptr); }

bool UrlLauncherHost::isLaunchable(std::string_view url) {
  if (std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
      })) {
    return false;
  }
  const auto colon = url.find(':');
  // The tests run in this order so that url[0] is read only when a character stands before the
  // colon.
  if (colon == std::string_view::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0 ||
      !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), isUrlSchemeCharacter)) {
    return false;
  }
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (!rest.starts_with("//")) return false;
    // Takes the part between "//" and the first "/", "?" or "#": "//a.com:80/x" gives "a.com:80".
    // If none follows, the count is huge and substr stops at the end.
    const auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const auto at = authority.rfind('@');
    const auto host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // User details and a port alone name no host: "user@:80" leaves ":80", which is refused.
    return !host.empty() && host.front() != ':';
  }
  if (scheme == "mailto" || scheme == "tel") return !rest.empty();
  return false;
}

}  // namespace platform::host
