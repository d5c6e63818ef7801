#pragma once

#include <chrono>
#include <string>

#include "app/lib/domains/shared/contracts/banner_presenter.hpp"
#include "app/lib/domains/shared/ui/components/containers/banner_type.hpp"

namespace tk {
class BuildContext;
class NavigatorState;
}

namespace quorvel {

// Shows a four-second banner above every screen, dialog and sheet: each call
// inserts its own entry on the root navigator's overlay, so banners shown close
// together stack, the newest on top. Also serves the data layer's presenter.
class BannerManager final : public BannerPresenter {
 public:
  static constexpr auto kLifetime = std::chrono::seconds(4);

  // Drops the banner when `context` is no longer mounted or has no root navigator.
  static void show(tk::BuildContext& context, std::string text, BannerType type = BannerType::success);
  // The same on that root navigator, for flows that outlive the view that started them.
  static void show(tk::NavigatorState& root, std::string text, BannerType type = BannerType::success);

  // Shows an error banner when `context` is a still mounted `WidgetViewContext`.
  void showError(const ViewContext& context, std::string text) override;
};

}  // namespace quorvel
