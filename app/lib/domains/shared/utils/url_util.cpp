/*
 * Opens links, the share sheet and the support chat through replaceable platform services held in
 * one static. The two share methods wrap their call in a function and give it to showShareSheet,
 * which finds the anchor and logs failures. launchUrl instead reports failure by
 * UrlLaunchException; askSupport catches that and shows a banner. Since the screen may go away
 * during a wait, what is needed from the context is taken before the first co_await.
 */
#include "app/lib/domains/shared/utils/url_util.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "app/lib/domains/shared/utils/logger.hpp"
#include "app/lib/domains/shared/utils/share_util.hpp"
#include "app/lib/domains/shared/utils/url_launch_exception.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace {

std::string supportSetting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A weak hold on the state nearest to `context`: the context itself may be
// gone once a wait is over.
std::optional<WidgetViewContext> nearestViewOf(tk::BuildContext& context) {
  // The context's own state is preferred; ancestors are searched only when it has none.
  if (auto* own = context.element().stateOrNull()) return WidgetViewContext(*own);
  tk::StateBase* nearest = nullptr;
  context.visitAncestorStates([&nearest](tk::StateBase& state) {
    nearest = &state;
    // Returning false ends the walk at the first state met.
    return false;
  });
  if (nearest == nullptr) return std::nullopt;
  return WidgetViewContext(*nearest);
}

}  // namespace

UrlUtil::SupportChat UrlUtil::SupportChat::fromEnvironment() {
  return {.address = supportSetting("QUORVEL_SUPPORT_CHAT_ADDRESS"),
          .phoneNumber = supportSetting("QUORVEL_SUPPORT_PHONE_NUMBER")};
}

std::string UrlUtil::SupportChat::link() const {
  std::string digits;
  // Only digits are kept, so "+00 12-34" becomes "001234". The cast matters because isdigit is
  // undefined for negative char values.
  std::copy_if(phoneNumber.begin(), phoneNumber.end(), std::back_inserter(digits),
               [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  // Without an address or any digit the link is empty, which launchUrl refuses, so a missing
  // setting ends as an ordinary launch failure.
  if (address.empty() || digits.empty()) return {};
  return address + digits;
}

UrlUtil::Services& UrlUtil::_services() {
  static Services services;
  return services;
}

void UrlUtil::setServices(Services services) { _services() = std::move(services); }

UrlUtil::Services UrlUtil::services() { return _services(); }

namespace url_util_detail {

using ShowSheet = std::function<tk::Future<void>(platform::plugins::ShareSheet&, platform::plugins::ShareOrigin)>;

// Opens the share sheet anchored on what `context` shows; a sheet that cannot
// be shown is logged, never thrown at the screen.
tk::Future<void> showShareSheet(tk::BuildContext& context, std::string what, ShowSheet show) {
  // Everything read from the context is read before the first wait.
  const auto origin = ShareUtil::shareOrigin(context);
  // Taken from a copy of the services, so a later setServices does not change the sheet used here.
  const auto sheet = UrlUtil::services().shareSheet;
  if (!sheet) {
    tk::Log::console("[Share] no share sheet: {}", what);
    co_return;
  }
  try {
    co_await show(*sheet, {.x = origin.left, .y = origin.top, .width = origin.width, .height = origin.height});
  } catch (const std::exception& error) {
    tk::Log::console("[Share] share failed: {}", error.what());
  }
}

}  // namespace url_util_detail

tk::Future<void> UrlUtil::shareUrl(tk::BuildContext& context, std::string url) {
  return url_util_detail::showShareSheet(
      context, url,
      [url](platform::plugins::ShareSheet& sheet, platform::plugins::ShareOrigin origin) { return sheet.share(url, origin); });
}

tk::Future<void> UrlUtil::shareFile(tk::BuildContext& context, std::vector<std::uint8_t> bytes, std::string fileName) {
  // The function given to showShareSheet must be copyable; sharing the bytes means its copies do
  // not duplicate the file.
  auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  return url_util_detail::showShareSheet(
      context, fileName, [shared, fileName](platform::plugins::ShareSheet& sheet, platform::plugins::ShareOrigin origin) {
        // Empties the shared bytes, so this function can be run only once; showShareSheet calls it
        // at most once.
        return sheet.shareFile(std::move(*shared), fileName, origin);
      });
}

tk::Future<void> UrlUtil::launchUrl(std::string url) {
  const auto launcher = _services().launcher;
  // As this is a coroutine, the exception reaches the caller through the future, when it is
  // awaited.
  if (!launcher || url.empty()) throw UrlLaunchException();
  // Being able to launch does not settle it: the launch itself may still report false, which is
  // treated alike.
  if (!co_await launcher->canLaunch(url)) throw UrlLaunchException();
  if (!co_await launcher->launch(url)) throw UrlLaunchException();
}

tk::Future<void> UrlUtil::askSupport(tk::BuildContext& context) {
  // Taken before the wait, because `context` must not be touched after it.
  auto view = nearestViewOf(context);
  std::optional<std::string> failure;
  try {
    co_await launchUrl(_services().supportChat.link());
  } catch (const std::runtime_error& error) {
    // Only the message is kept, and the log and banner follow outside the handler.
    failure = error.what();
  }
  if (!failure) co_return;
  tk::Log::console("[Support] chat link failed: {}", *failure);
  // Null when no state was found or its view is gone; the failure is then only logged.
  if (tk::BuildContext* shown = view ? view->context() : nullptr) {
    Logger::errorWithBanner(*shown, tk::tr(*shown, "profile_settings_bug_view_whatsapp_error"));
  }
}

}  // namespace quorvel
