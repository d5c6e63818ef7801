#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/channels/binary_messenger.hpp"

namespace host {

// The host messenger as seen by host ends whose effects the page must follow:
// every message passes through, and once a call of a watched channel (and
// method, when one is named) has been answered, the watcher runs. Watches are
// set before the ends register their handlers.
class MessengerTap final : public tk::BinaryMessenger {
 public:
  explicit MessengerTap(std::shared_ptr<tk::BinaryMessenger> inner);

  // After each answered call of `method` on `channel` (any method when empty).
  void watch(std::string channel, std::string method, std::function<void()> onAnswered);

  tk::Future<std::optional<tk::ByteBuffer>> send(std::string channel, tk::ByteBuffer message) override;
  void setMessageHandler(std::string channel, tk::BinaryMessageHandler handler) override;
  [[nodiscard]] bool hasMessageHandler(std::string_view channel) const override;

 private:
  struct Watch {
    std::string method;
    std::function<void()> onAnswered;
  };
  using Watches = std::multimap<std::string, Watch, std::less<>>;

  std::shared_ptr<tk::BinaryMessenger> _inner;
  std::shared_ptr<Watches> _watches;
};

}  // namespace host
