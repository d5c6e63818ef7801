#pragma once

#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Shown instead of the app while the installed version is below the forced
// one: its only button opens the app's store page.
class ForceUpdateScreen final : public tk::StatelessWidget {
 public:
  static constexpr const char* kStorePageSetting = "QUORVEL_STORE_PAGE_ADDRESS";

  // The store page from the setting.
  ForceUpdateScreen() : ForceUpdateScreen(storePageFromSettings()) {}
  explicit ForceUpdateScreen(std::string storePage) : _storePage(std::move(storePage)) {}

  const std::string& storePage() const noexcept { return _storePage; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // QUORVEL_STORE_PAGE_ADDRESS; empty when unset, and then the button only logs.
  static std::string storePageFromSettings();
  // Opens `storePage`; a failure is logged, the screen stays as it is.
  static tk::Future<void> openStorePage(std::string storePage);

 private:
  std::string _storePage;
};

}  // namespace quorvel
