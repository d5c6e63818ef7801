#pragma once

#include <memory>
#include <optional>
#include <string>

#include "packages/vorlix_core/vorlix_core_platform_interface.hpp"
#include "packages/vorlix_core/vorlix_method_channel_base.hpp"

namespace vorlix {

// VorlixCorePlatform over the method channel "vorlix_core". Blank keys, ids
// and tokens are refused with an ArgumentError before anything is sent.
class VorlixCoreMethodChannel final : public VorlixCorePlatform, public VorlixMethodChannelBase {
 public:
  static constexpr const char* kChannelName = "vorlix_core";
  static constexpr const char* kAppIdSetting = "QUORVEL_VORLIX_APP_ID";

  // `messenger`: null for the app's default one. `appId`: the SDK application
  // key; when not given, the run setting QUORVEL_VORLIX_APP_ID of the
  // environment, read at each configure.
  explicit VorlixCoreMethodChannel(std::shared_ptr<tk::BinaryMessenger> messenger = nullptr,
                                   std::optional<std::string> appId = std::nullopt);

  tk::Future<void> configure() override;
  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) override;
  tk::Future<void> identify(std::string externalId, VorlixUserAttributes attributes) override;
  tk::Future<void> updateUser(VorlixUserAttributes attributes) override;
  tk::Future<void> logout() override;
  tk::Future<void> registerPushToken(std::string token, bool pushOptIn) override;
  tk::Future<bool> handlePushTap(nlohmann::ordered_json data) override;
  tk::Future<bool> handlePushForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                        std::optional<std::string> body) override;
  tk::Future<bool> handlePushMessage(nlohmann::ordered_json data) override;

 private:
  tk::Future<bool> sendForBool(std::string method, tk::EncodableValue arguments);

  std::optional<std::string> _appId;
};

}  // namespace vorlix
