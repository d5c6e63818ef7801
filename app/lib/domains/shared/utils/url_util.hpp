#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugins/share_sheet.hpp"
#include "platform/plugins/url_launcher.hpp"
#include "toolkit/async/future.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// Opening links and sharing them through the system, for the whole app.
class UrlUtil {
 public:
  UrlUtil() = delete;

  // The support line's chat, from the settings: the chat address, which the
  // line's phone number completes.
  struct SupportChat {
    std::string address;      // "https://chat.example/"
    std::string phoneNumber;  // "+33 6 00 00 00 00"

    // QUORVEL_SUPPORT_CHAT_ADDRESS and QUORVEL_SUPPORT_PHONE_NUMBER.
    static SupportChat fromEnvironment();
    // The address followed by the number's digits; empty when either is missing.
    [[nodiscard]] std::string link() const;
  };

  // The system facilities, set once at start-up; without them links do not
  // open and nothing is shared.
  struct Services {
    std::shared_ptr<platform::plugins::UrlLauncher> launcher;
    std::shared_ptr<platform::plugins::ShareSheet> shareSheet;
    SupportChat supportChat;
  };
  static void setServices(Services services);
  static Services services();

  // Opens the share sheet with `url`, anchored on what `context` shows
  // (ShareUtil::shareOrigin), and completes when it closes. Never fails: a
  // sheet that cannot be shown is logged.
  static tk::Future<void> shareUrl(tk::BuildContext& context, std::string url);
  // The same for a file: `bytes` offered under `fileName` ("document.pdf").
  static tk::Future<void> shareFile(tk::BuildContext& context, std::vector<std::uint8_t> bytes, std::string fileName);
  // Opens `url` when the system can; fails with UrlLaunchException ("URL can't
  // be launched.") when it cannot or refuses, and with the channel's error
  // when the system cannot be asked.
  static tk::Future<void> launchUrl(std::string url);
  // Opens the support chat; when that fails with an exception (a
  // std::runtime_error), shows "profile_settings_bug_view_whatsapp_error" in
  // an error banner if the view is still shown. Other errors reach the caller.
  static tk::Future<void> askSupport(tk::BuildContext& context);

 private:
  static Services& _services();
};

}  // namespace quorvel
