#pragma once

#include <memory>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/ui/platform_messenger.hpp"

namespace tk {

// The views toolkit's platform calls (haptics, keyboard) sent to the host over
// the system channels with the standard method codec, in place of the
// recording default: `binding.setPlatform(std::make_unique<ChannelPlatformMessenger>(bridge.app()))`.
// Calls are not awaited; a failure is a console line, as for the other system wrappers.
class ChannelPlatformMessenger final : public PlatformMessenger {
 public:
  explicit ChannelPlatformMessenger(std::shared_ptr<BinaryMessenger> messenger) : _messenger(std::move(messenger)) {}
  void send(const PlatformCall& call) override;

 private:
  std::shared_ptr<BinaryMessenger> _messenger;
};

}  // namespace tk
