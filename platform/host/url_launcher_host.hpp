#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "quorvel/url_launcher" ("canLaunch" and "launch", each
// {"url": text} → bool). Only web, mail and phone links are opened: any other
// scheme (file:, javascript:, custom app schemes) is refused, so a link that
// came from remote content cannot reach the rest of the system.
class UrlLauncherHost {
 public:
  static constexpr const char* kChannelName = "quorvel/url_launcher";

  // Hands a checked link to the system (the page opens a tab, the desktop its
  // browser); true when it was opened.
  using Opener = std::function<bool(const std::string& url)>;

  UrlLauncherHost(std::shared_ptr<tk::BinaryMessenger> messenger, Opener opener);
  UrlLauncherHost(const UrlLauncherHost&) = delete;
  UrlLauncherHost& operator=(const UrlLauncherHost&) = delete;
  // Stops serving the channel.
  ~UrlLauncherHost();

  // An http, https, mailto or tel link (scheme in any case) without spaces or
  // control characters; web links name a host.
  static bool isLaunchable(std::string_view url);

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::host
