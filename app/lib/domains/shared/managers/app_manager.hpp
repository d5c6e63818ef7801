#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/target_language_provider.hpp"
#include "app/lib/domains/shared/managers/app_launch_state.hpp"
#include "app/lib/domains/shared/models/remote_config.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace platform::plugins {
class PackageInfoProvider;
}

namespace quorvel {

class ABTestsManager;
class OfflineLaunchCache;
class RemoteConfigRepository;

// The app-wide state that decides where the app may go: whether the launch
// and onboarding are finished, the installed version against the remote
// configuration, and a few one-off signals from links to screens. The router
// runs its redirect again whenever it notifies.
//
// The remote configuration is fetched once per launch; a launch without
// network takes the copy of the last good fetch, and without one the
// built-in configuration stays in force. No failure of that chain reaches
// the caller: each is reported once as a non-fatal error.
class AppManager final : public tk::ChangeNotifier,
                         public AppLaunchState,
                         public TargetLanguageProvider,
                         public std::enable_shared_from_this<AppManager> {
 public:
  static constexpr std::string_view kOnboardingKey = "isOnboardingCompleted";

  struct Dependencies {
    // Where `onboarding` is kept; null: the app's preferences.
    std::shared_ptr<tk::PreferencesStore> preferences;
    std::shared_ptr<RemoteConfigRepository> remoteConfigRepository;
    // Keeps the last good configuration row; null: one over `preferences`.
    std::shared_ptr<OfflineLaunchCache> cache;
    std::shared_ptr<platform::plugins::PackageInfoProvider> packageInfo;
    // Null: the process-wide manager.
    std::shared_ptr<ABTestsManager> abTests;
  };

  static std::shared_ptr<AppManager> create(Dependencies dependencies);
  explicit AppManager(Dependencies dependencies);
  ~AppManager() override;

  [[nodiscard]] const std::optional<std::string>& webToAppSessionId() const noexcept { return _webToAppSessionId; }
  [[nodiscard]] bool initialized() const noexcept { return _initialized; }
  [[nodiscard]] bool onboarding() const noexcept { return _onboarding; }
  [[nodiscard]] bool shouldChangePassword() const noexcept { return _shouldChangePassword; }
  [[nodiscard]] const std::string& appVersion() const noexcept { return _appVersion; }
  [[nodiscard]] std::optional<std::int64_t> sheetReceivedToFetchId() const noexcept { return _sheetReceivedToFetchId; }
  // "French", "English", "Spanish", "Deutsch", "Italian" or "Dutch"; nothing
  // until the launch sets it.
  [[nodiscard]] const std::optional<std::string>& targetLangName() const noexcept { return _targetLangName; }
  [[nodiscard]] const RemoteConfig& remoteConfig() const noexcept { return _remoteConfig; }
  [[nodiscard]] bool isShowingBottomBar() const noexcept { return _isShowingBottomBar; }
  [[nodiscard]] bool isAvoidRatingPopUp() const noexcept { return _isAvoidRatingPopUp; }

  // Each setter notifies, except where said.
  void setInitialized(bool initialized) override;
  // Also writes the flag under "isOnboardingCompleted".
  void setOnboarding(bool completed) override;
  void setShouldChangePassword(bool value);
  void setShowingBottomBar(bool value);
  void setAvoidRatingPopUp(bool value);
  void setWebToAppSessionId(std::optional<std::string> id);
  // Without notifying.
  void setSheetReceivedToFetchId(std::optional<std::int64_t> id);
  // Without notifying.
  tk::Future<void> clearSheetReceivedToFetchId();

  // Once per launch, after the first frame, with the interface's bare
  // language code ("fr"): flags from the preferences, target language,
  // version, remote configuration, A/B tests, then one notification.
  tk::Future<void> onAppStart(std::string languageCode);
  // The installed version from the package information, without notifying;
  // kept as it was when the host cannot tell.
  tk::Future<void> checkVersion();
  // The name of the language whose code is exactly `languageCode`, else
  // "English"; without notifying.
  void syncTargetLangWithLocale(std::string_view languageCode);
  [[nodiscard]] std::optional<Language> targetLanguage() const override;

 private:
  tk::Future<std::optional<RemoteConfig>> _loadRemoteConfig(std::string languageCode);
  static tk::Future<void> _initializeManagers();

  Dependencies _deps;
  std::optional<std::string> _webToAppSessionId;
  bool _initialized = false;
  bool _onboarding = false;
  bool _shouldChangePassword = false;
  std::string _appVersion = "1.0.0";
  std::optional<std::int64_t> _sheetReceivedToFetchId;
  std::optional<std::string> _targetLangName;
  RemoteConfig _remoteConfig = RemoteConfig::builtIn();
  bool _isShowingBottomBar = true;
  bool _isAvoidRatingPopUp = false;
};

}  // namespace quorvel
