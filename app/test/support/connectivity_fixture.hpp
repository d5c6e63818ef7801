#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/managers/connectivity_manager.hpp"
#include "platform/host/connectivity_host.hpp"
#include "platform/plugins/channel_connectivity.hpp"
#include "toolkit/channels/messenger_bridge.hpp"

namespace quorvel::testing {

// The device's connectivity for app tests: the real host end over scripted
// network interfaces (a Wi-Fi one at first), behind a messenger bridge, with
// the app's client of it. Made on the test's loop; the manager is made by
// `makeManager` so a test can script the device before it starts following.
struct ConnectivityDevice {
  using Interface = platform::host::ConnectivityHost::Interface;

  static Interface wifiInterface() { return {.name = "wlan0", .up = true, .running = true, .wireless = true}; }

  ConnectivityDevice() = default;
  ConnectivityDevice(const ConnectivityDevice&) = delete;
  ConnectivityDevice& operator=(const ConnectivityDevice&) = delete;

  std::shared_ptr<ConnectivityManager> makeManager() { return ConnectivityManager::create(connectivity); }

  // What the interfaces look like from now on; the host's next poll finds it.
  void setInterfaces(std::vector<Interface> now) { interfaces = std::move(now); }
  void failListing(std::string why = "getifaddrs failed: out of memory") { interfaces = tl::unexpected(std::move(why)); }

  platform::host::ConnectivityHost::Interfaces interfaces = std::vector<Interface>{wifiInterface()};
  tk::MessengerBridge bridge;
  std::shared_ptr<platform::host::ConnectivityHost> host = platform::host::ConnectivityHost::start(
      {.messenger = bridge.host(), .listInterfaces = [this] { return interfaces; }});
  std::shared_ptr<platform::plugins::ChannelConnectivity> connectivity =
      std::make_shared<platform::plugins::ChannelConnectivity>(bridge.app());
};

}  // namespace quorvel::testing
