#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widget.hpp"

namespace quorvel {

// The student side's frame around the current tab page: the offline banner
// at the top, the page, and the bar of the four tabs over the page's bottom.
// It also counts foreground study time and keeps the user's data fresh when
// the app comes back to the foreground and when the network comes back.
//
// It reads from the tree: UserManager and AppManager (required), and when
// present ConnectivityStatus, LaunchSynchronization and FocusSessionStatus.
// It follows the router above it for the current tab.
class MainScreen final : public tk::StatefulWidget {
 public:
  // Within this much of the last resume synchronization a return to the
  // foreground synchronizes nothing.
  static constexpr std::chrono::seconds kResumeSyncInterval{45};

  // `location`: the shell route's location; `child`: its current page.
  MainScreen(std::string location, tk::WidgetPtr child) : _location(std::move(location)), _child(std::move(child)) {}
  const std::string& location() const noexcept { return _location; }
  const tk::WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // The tab roots in the bar's order: my sheets, focus, coach, profile.
  static const std::array<std::string_view, 4>& tabs();
  // The first tab whose path starts the location; my sheets when none does.
  static int locationToTabIndex(std::string_view location);
  // The profile item's letter: the first character of the trimmed first
  // name in upper case, "?" without one.
  static std::string avatarLetter(std::string_view firstName);

 private:
  std::string _location;
  tk::WidgetPtr _child;
};

}  // namespace quorvel
