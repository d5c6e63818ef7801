#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/plugins/connectivity_result.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/event_sink.hpp"

namespace platform::host {

// The host end of "quorvel/connectivity" and its changes channel (see
// platform::plugins::ChannelConnectivity): the device's network interfaces
// as connection kinds. An interface counts when it is up, running and not the
// loopback: Wi-Fi when the system calls it wireless, a VPN for tun* and wg*,
// cellular for wwan*, ethernet otherwise; none counted reports "none". The
// kinds are given once each, in the order of ConnectivityResult.
//
// While the app listens, the interfaces are listed every `pollInterval` on the
// host's loop and a report is sent whenever the counted interfaces change
// (the same kinds may come again: another Wi-Fi interface); the current one
// is sent when listening starts. A listing that fails answers "check" with
// "UNAVAILABLE" and sends nothing.
//
// A host that knows better than its interfaces (a browser page's online
// state) sets an override: its kinds answer and are sent at each setting,
// until it is cleared. Lives on the loop it was started on.
class ConnectivityHost : public std::enable_shared_from_this<ConnectivityHost> {
 public:
  struct Interface {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    // The system lists it as a wireless device.
    bool wireless = false;
    friend bool operator==(const Interface&, const Interface&) = default;
  };
  using Interfaces = tl::expected<std::vector<Interface>, std::string>;
  using InterfaceListing = std::function<Interfaces()>;

  static constexpr std::chrono::seconds kDefaultPollInterval{2};

  struct Options {
    std::shared_ptr<tk::BinaryMessenger> messenger;
    // The system's own (getifaddrs) unless a test scripts them.
    InterfaceListing listInterfaces = systemInterfaces;
    tk::Clock::Monotonic pollInterval = kDefaultPollInterval;
  };

  // The interfaces of this machine: getifaddrs for the flags, and
  // /sys/class/net/<name>/wireless for Wi-Fi.
  static Interfaces systemInterfaces();
  // The kinds of connection the interfaces give.
  static plugins::ConnectivityResults kindsOf(const std::vector<Interface>& interfaces);

  // Serves the channels on the calling thread's loop until destroyed.
  static std::shared_ptr<ConnectivityHost> start(Options options);
  ~ConnectivityHost();
  ConnectivityHost(const ConnectivityHost&) = delete;
  ConnectivityHost& operator=(const ConnectivityHost&) = delete;

  // Kinds the host reports instead of its interfaces; nothing goes back to them.
  void setOverride(std::optional<plugins::ConnectivityResults> kinds);
  // The "check" calls received.
  [[nodiscard]] int checkCount() const noexcept { return _checks; }
  // Whether the app listens to the changes.
  [[nodiscard]] bool isListened() const noexcept { return _sink.has_value(); }

 private:
  struct Token {};

 public:
  ConnectivityHost(Token, Options options);

 private:
  // The counted interfaces (name and kind), or the listing's failure.
  using Snapshot = std::vector<std::pair<std::string, plugins::ConnectivityResult>>;

  void serve();
  tl::expected<plugins::ConnectivityResults, std::string> current();
  tl::expected<Snapshot, std::string> snapshot();
  void listen(tk::EventSink sink);
  void cancel();
  void poll();
  void send(const plugins::ConnectivityResults& kinds) const;

  Options _options;
  std::optional<plugins::ConnectivityResults> _override;
  std::optional<tk::EventSink> _sink;
  std::optional<Snapshot> _lastSent;
  bool _listingFailed = false;
  int _checks = 0;
  tk::Timer _poll;
};

}  // namespace platform::host
