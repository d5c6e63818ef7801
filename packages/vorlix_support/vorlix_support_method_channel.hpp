#pragma once

#include <memory>

#include "packages/vorlix_support/vorlix_support_platform_interface.hpp"
#include "packages/vorlix_core/vorlix_method_channel_base.hpp"

namespace vorlix {

// VorlixSupportPlatform over the method channel "vorlix_support".
class VorlixSupportMethodChannel final : public VorlixSupportPlatform, public VorlixMethodChannelBase {
 public:
  static constexpr const char* kChannelName = "vorlix_support";

  // `messenger`: null for the app's default one.
  explicit VorlixSupportMethodChannel(std::shared_ptr<tk::BinaryMessenger> messenger = nullptr)
      : VorlixMethodChannelBase(kChannelName, std::move(messenger)) {}

  tk::Future<VorlixInitResult> initialize() override;
  tk::Future<void> presentMessenger() override;
};

}  // namespace vorlix
