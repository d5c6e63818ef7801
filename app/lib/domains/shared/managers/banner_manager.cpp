#include "app/lib/domains/shared/managers/banner_manager.hpp"

#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/nav/navigator.hpp"

namespace quorvel {

void BannerManager::show(tk::BuildContext& context, std::string text, BannerType type) {
  if (!context.mounted()) return;
  tk::NavigatorState* root = tk::Navigator::maybeOf(context, /*rootNavigator=*/true);
  if (root == nullptr) return;
  show(*root, std::move(text), type);
}

void BannerManager::show(tk::NavigatorState& root, std::string text, BannerType type) {
  if (!root.mounted()) return;
  auto entry = tk::OverlayEntry::create([text = std::move(text), type](tk::BuildContext&) {
    return tk::WidgetPtr(CustomBanner({.text = text, .type = type}));
  });
  root.insertOverlay(entry);
  // The loop keeps the timer: the entry goes after its four seconds whoever asked for
  // it; removing an entry whose overlay went already does nothing.
  tk::EventLoop::current().scheduleTimer(kLifetime, tk::Clock::Monotonic{0}, [entry] { entry->remove(); });
}

void BannerManager::showError(const ViewContext& context, std::string text) {
  const auto* view = dynamic_cast<const WidgetViewContext*>(&context);
  if (view == nullptr) return;
  if (tk::BuildContext* built = view->context()) show(*built, std::move(text), BannerType::error);
}

}  // namespace quorvel
