#pragma once

#include <memory>

#include "packages/vorlix_notifications/vorlix_notifications_platform_interface.hpp"
#include "packages/vorlix_core/vorlix_method_channel_base.hpp"

namespace vorlix {

// VorlixNotificationsPlatform over the method channel "vorlix_notifications".
class VorlixNotificationsMethodChannel final : public VorlixNotificationsPlatform, public VorlixMethodChannelBase {
 public:
  static constexpr const char* kChannelName = "vorlix_notifications";

  // `messenger`: null for the app's default one.
  explicit VorlixNotificationsMethodChannel(std::shared_ptr<tk::BinaryMessenger> messenger = nullptr)
      : VorlixMethodChannelBase(kChannelName, std::move(messenger)) {}

  tk::Future<VorlixInitResult> initialize() override;
  tk::Future<void> start() override;
};

}  // namespace vorlix
