/*
 * Reduces the network interfaces to connection kinds, answers them on request and streams changes
 * to a listener. A snapshot is the filtered, sorted list of interface names and kinds: a "check"
 * turns a fresh one into kinds, while polling compares it with the last one sent and stays silent
 * if they match. An override replaces the listing on both paths.
 */
#include "platform/host/connectivity_host.hpp"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/plugins/channel_connectivity.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/event_channel.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace {

using plugins::ChannelConnectivity;
using plugins::ConnectivityResult;
using plugins::ConnectivityResults;

bool isWirelessInterface(const std::string& name) {
  // Interface names are single path components; anything else is not looked up.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  // With an error code the lookup does not throw; a path that cannot be examined counts as not
  // wireless.
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path("/sys/class/net") / name / "wireless", error);
}

// An interface can be up without running, such as an ethernet port with no cable, so both flags
// are needed.
bool isCountedInterface(const ConnectivityHost::Interface& interface) {
  return interface.up && interface.running && !interface.loopback;
}

// The wireless flag wins over the name. Otherwise "tun0" gives vpn, "wwan0" gives cellular, and an
// unrecognised name such as "br0" falls through to ethernet.
ConnectivityResult connectionKindOf(const ConnectivityHost::Interface& interface) {
  if (interface.wireless) return ConnectivityResult::wifi;
  const std::string_view name = interface.name;
  if (name.starts_with("tun") || name.starts_with("wg")) return ConnectivityResult::vpn;
  if (name.starts_with("wwan")) return ConnectivityResult::cellular;
  return ConnectivityResult::ethernet;
}

// Each kind once, in the order of ConnectivityResult; "none" for no kind.
ConnectivityResults orderedConnectionKinds(const std::set<ConnectivityResult>& kinds) {
  if (kinds.empty()) return {ConnectivityResult::none};
  return {kinds.begin(), kinds.end()};
}

ConnectivityResults connectionKindsIn(const std::vector<std::pair<std::string, ConnectivityResult>>& counted) {
  std::set<ConnectivityResult> kinds;
  for (const auto& entry : counted) kinds.insert(entry.second);
  return orderedConnectionKinds(kinds);
}

}  // namespace

ConnectivityHost::Interfaces ConnectivityHost::systemInterfaces() {
  ifaddrs* first = nullptr;
  if (::getifaddrs(&first) != 0) {
    return tl::unexpected("getifaddrs failed: " + std::system_category().message(errno));
  }
  // Frees the list on every way out of the function. The names are copied into strings, so the
  // result does not point into it.
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(first, ::freeifaddrs);
  std::vector<Interface> interfaces;
  // One entry per address family of each interface, with the same flags.
  for (const auto* entry = first; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) continue;
    std::string name = entry->ifa_name;
    const auto known = std::find_if(interfaces.begin(), interfaces.end(),
                                    [&name](const Interface& interface) { return interface.name == name; });
    // An interface "eth0" with an IPv4 and an IPv6 address comes up more than once; the first
    // entry is kept.
    if (known != interfaces.end()) continue;
    const auto flags = entry->ifa_flags;
    // Looked up before the name is moved into the new element.
    const bool wireless = isWirelessInterface(name);
    interfaces.push_back({.name = std::move(name),
                          .up = (flags & IFF_UP) != 0,
                          .running = (flags & IFF_RUNNING) != 0,
                          .loopback = (flags & IFF_LOOPBACK) != 0,
                          .wireless = wireless});
  }
  return interfaces;
}

ConnectivityResults ConnectivityHost::kindsOf(const std::vector<Interface>& interfaces) {
  std::set<ConnectivityResult> kinds;
  for (const auto& interface : interfaces) {
    if (isCountedInterface(interface)) kinds.insert(connectionKindOf(interface));
  }
  return orderedConnectionKinds(kinds);
}

std::shared_ptr<ConnectivityHost> ConnectivityHost::start(Options options) {
  auto host = std::make_shared<ConnectivityHost>(Token{}, std::move(options));
  // Registering needs weak_from_this(), which gives a usable pointer only once a shared_ptr owns
  // the host, so it cannot be done in the constructor.
  host->serve();
  return host;
}

ConnectivityHost::ConnectivityHost(Token, Options options) : _options(std::move(options)) {
  // Options has a default listing, but a caller can still pass an empty function, which would
  // throw when called.
  if (!_options.listInterfaces) _options.listInterfaces = systemInterfaces;
}

ConnectivityHost::~ConnectivityHost() {
  if (!_options.messenger) return;
  _options.messenger->setMessageHandler(ChannelConnectivity::kChannelName, nullptr);
  _options.messenger->setMessageHandler(ChannelConnectivity::kChangesChannelName, nullptr);
}

void ConnectivityHost::setOverride(std::optional<ConnectivityResults> kinds) {
  _override = std::move(kinds);
  if (_override) {
    // The page tells each change of its state, repeats included.
    send(*_override);
    return;
  }
  // Forgets the last snapshot so that the poll sends the real kinds even if the interfaces did not
  // change during the override.
  _lastSent.reset();
  poll();
}

void ConnectivityHost::serve() {
  std::weak_ptr<ConnectivityHost> weak = weak_from_this();
  tk::MethodChannel(ChannelConnectivity::kChannelName, _options.messenger)
      .setMethodCallHandler([weak](tk::MethodCall call) -> tk::EncodableValue {
        auto self = weak.lock();
        if (!self || call.method != "check") throw tk::MissingPluginException();
        // Counted before the listing, so a check that ends in "UNAVAILABLE" is included.
        ++self->_checks;
        auto kinds = self->current();
        if (!kinds) throw tk::PlatformException("UNAVAILABLE", kinds.error());
        return ChannelConnectivity::encode(*kinds);
      });
  tk::EventChannel(ChannelConnectivity::kChangesChannelName, _options.messenger)
      .setStreamHandler({.onListen =
                             [weak](const tk::EncodableValue&, tk::EventSink sink) {
                               if (auto self = weak.lock()) self->listen(std::move(sink));
                             },
                         .onCancel =
                             [weak](const tk::EncodableValue&) {
                               if (auto self = weak.lock()) self->cancel();
                             }});
}

tl::expected<ConnectivityHost::Snapshot, std::string> ConnectivityHost::snapshot() {
  auto interfaces = _options.listInterfaces();
  if (!interfaces) return tl::unexpected(std::move(interfaces.error()));
  Snapshot counted;
  for (const auto& interface : *interfaces) {
    // The name is kept beside the kind, so going from "wlan0" to "wlan1" is a change although both
    // are Wi-Fi.
    if (isCountedInterface(interface)) counted.emplace_back(interface.name, connectionKindOf(interface));
  }
  // Sorting makes the comparison in poll() independent of the order in which the system lists the
  // interfaces.
  std::sort(counted.begin(), counted.end());
  return counted;
}

tl::expected<ConnectivityResults, std::string> ConnectivityHost::current() {
  // No listing is made under an override, so a failing one cannot affect the answer.
  if (_override) return *_override;
  return snapshot().map(connectionKindsIn);
}

void ConnectivityHost::listen(tk::EventSink sink) {
  _sink = std::move(sink);
  // A new listener has to get the current state, even if it equals what the previous listener was
  // last sent.
  _lastSent.reset();
  if (_override) {
    send(*_override);
  } else {
    poll();
  }
  std::weak_ptr<ConnectivityHost> weak = weak_from_this();
  _poll = tk::Timer::periodic(_options.pollInterval, [weak] {
    // The host owns the timer, so a strong reference in its callback would keep the host alive in
    // a cycle.
    if (auto self = weak.lock()) self->poll();
  });
}

void ConnectivityHost::cancel() {
  _sink.reset();
  _poll.cancel();
}

void ConnectivityHost::poll() {
  // The timer keeps ticking during an override, but its ticks end here without listing anything.
  if (!_sink || _override) return;
  auto counted = snapshot();
  if (!counted) {
    // Once per failing spell, not every poll.
    if (!_listingFailed) tk::Log::console("[Connectivity] listing the interfaces failed: {}", counted.error());
    // The last snapshot is left alone, so if the same interfaces come back after the failure
    // nothing is sent.
    _listingFailed = true;
    return;
  }
  _listingFailed = false;
  // An empty optional differs from any snapshot, even one without interfaces, so the first
  // successful poll after a reset sends at least "none".
  if (_lastSent == *counted) return;
  send(connectionKindsIn(*counted));
  // Moved only now, because the kinds sent above are taken from it.
  _lastSent = std::move(*counted);
}

void ConnectivityHost::send(const ConnectivityResults& kinds) const {
  if (_sink && _sink->isActive()) _sink->success(ChannelConnectivity::encode(kinds));
}

}  // namespace platform::host
