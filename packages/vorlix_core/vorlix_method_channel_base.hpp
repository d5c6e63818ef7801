#pragma once

#include <memory>
#include <string>

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace vorlix {

// The channel under the SDK packages' default implementations: the standard
// method codec over the messenger given, or else the app's default one read
// at each call, so an instance made before the app's entry ran still reaches
// the host. With neither, a call fails "not implemented" as a channel without
// a plug-in does.
class VorlixMethodChannelBase {
 public:
  VorlixMethodChannelBase(std::string name, std::shared_ptr<tk::BinaryMessenger> messenger)
      : _name(std::move(name)), _messenger(std::move(messenger)) {}

  [[nodiscard]] const std::string& channelName() const noexcept { return _name; }

 protected:
  [[nodiscard]] tk::Future<tk::EncodableValue> invoke(std::string method, tk::EncodableValue arguments = {}) const;
  // The call, its answer ignored.
  [[nodiscard]] tk::Future<void> send(std::string method, tk::EncodableValue arguments = {}) const;
  // "initialize", its answer read as a VorlixInitResult.
  [[nodiscard]] tk::Future<VorlixInitResult> invokeInitialize(tk::EncodableValue arguments = {}) const;

 private:
  std::string _name;
  std::shared_ptr<tk::BinaryMessenger> _messenger;
};

}  // namespace vorlix
