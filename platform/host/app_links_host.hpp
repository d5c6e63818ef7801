#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/channels/binary_messenger.hpp"

namespace platform::host {

// The host end of "quorvel/app_links" and its event channel (see
// platform::plugins::ChannelAppLinks): the link the app was launched with and
// the links the system opens it with later.
//
// - "getInitialLink" answers the launch link at every call (the router and
//   the link handling both read it); it never goes on the event channel.
// - A link opened while the app is not listening waits for its listener and
//   comes then, in order; at most kMaxWaitingLinks wait, the oldest goes
//   first.
// Lives on the loop it was made on; stops serving when destroyed.
class AppLinksHost {
 public:
  static constexpr std::size_t kMaxWaitingLinks = 64;

  explicit AppLinksHost(std::shared_ptr<tk::BinaryMessenger> messenger,
                        std::optional<std::string> launchLink = std::nullopt);
  ~AppLinksHost();
  AppLinksHost(const AppLinksHost&) = delete;
  AppLinksHost& operator=(const AppLinksHost&) = delete;

  // The system opens the running app with `link`.
  void open(std::string link);
  // Links opened that the app has not been given yet.
  [[nodiscard]] std::size_t waitingLinks() const;
  // Calls of "getInitialLink" so far.
  [[nodiscard]] int initialLinkRequests() const;

 private:
  struct State;

  std::shared_ptr<tk::BinaryMessenger> _messenger;
  std::shared_ptr<State> _state;
};

}  // namespace platform::host
