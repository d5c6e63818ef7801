/*
 * Carries the app state through a launch and applies the changes that links, screens and the auth
 * manager make to it. The launch reads the stored onboarding flag and sets the target language
 * before its first wait, then waits for the version, then for the configuration, and hands the
 * configuration's tests to the A/B manager before the single notification at the end. The
 * configuration load returns a value or nothing and leaves the assignment to the launch, so a
 * failed load leaves the configuration in force untouched.
 */
#include "app/lib/domains/shared/managers/app_manager.hpp"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/firebase_manager.hpp"
#include "app/lib/domains/shared/network/repositories/remote_config_repository.hpp"
#include "app/lib/domains/shared/network/wire_json.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/lib/domains/shared/utils/shared_preferences_util.hpp"
#include "platform/plugins/package_info_provider.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// One console line and one non-fatal report for a failed step of the
// configuration load.
void reportRemoteConfigFailure(std::string_view consoleLine, std::string_view reportPrefix,
                               const std::exception_ptr& failure) {
  const auto error = tk::describeException(failure);
  tk::Log::console("((AppManager[_loadRemoteConfig] {}{}", consoleLine, error);
  AnalyticsManager::instance().logError(std::string(reportPrefix) + error);
}

}  // namespace

std::shared_ptr<AppManager> AppManager::create(Dependencies dependencies) {
  return std::make_shared<AppManager>(std::move(dependencies));
}

AppManager::AppManager(Dependencies dependencies) : _deps(std::move(dependencies)) {
  // The order matters: the default cache is built over the preferences, so these must be filled in
  // first or the cache would get a null store.
  if (!_deps.preferences) _deps.preferences = SharedPreferencesUtil::instance();
  if (!_deps.cache) _deps.cache = std::make_shared<OfflineLaunchCache>(_deps.preferences);
  if (!_deps.abTests) _deps.abTests = ABTestsManager::instance();
}

AppManager::~AppManager() = default;

// This and the other notifying setters do not compare with the old value: setting the same value
// again still notifies, and so runs the redirect again.
void AppManager::setInitialized(bool initialized) {
  _initialized = initialized;
  notifyListeners();
}

void AppManager::setOnboarding(bool completed) {
  // A failed write is only logged. The flag in memory still changes, so this run goes on with the
  // new value, while the next launch reads whatever the preferences hold.
  if (!_deps.preferences->setBool(kOnboardingKey, completed)) {
    tk::Log::console("[AppManager] {} could not be stored", kOnboardingKey);
  }
  _onboarding = completed;
  notifyListeners();
}

void AppManager::setShouldChangePassword(bool value) {
  _shouldChangePassword = value;
  notifyListeners();
}

void AppManager::setShowingBottomBar(bool value) {
  _isShowingBottomBar = value;
  notifyListeners();
}

void AppManager::setAvoidRatingPopUp(bool value) {
  _isAvoidRatingPopUp = value;
  notifyListeners();
}

void AppManager::setWebToAppSessionId(std::optional<std::string> id) {
  _webToAppSessionId = std::move(id);
  notifyListeners();
}

void AppManager::setSheetReceivedToFetchId(std::optional<std::int64_t> id) { _sheetReceivedToFetchId = id; }

tk::Future<void> AppManager::clearSheetReceivedToFetchId() {
  // The id is gone before the future is returned, already completed, so a caller that does not
  // wait for it sees the same state.
  _sheetReceivedToFetchId.reset();
  return tk::Future<void>::value();
}

void AppManager::syncTargetLangWithLocale(std::string_view languageCode) {
  const auto language = languageFromCode(languageCode);
  _targetLangName = std::string(language ? targetName(*language) : targetName(Language::en));
}

// Looks the stored name up backwards, comparing it with the name of each language in turn. Nothing
// comes back until syncTargetLangWithLocale has run once.
std::optional<Language> AppManager::targetLanguage() const {
  if (!_targetLangName) return std::nullopt;
  for (auto language : enumValues<Language>()) {
    if (targetName(language) == *_targetLangName) return language;
  }
  return std::nullopt;
}

tk::Future<void> AppManager::onAppStart(std::string languageCode) {
  // Keeps the object alive through the waits below, whoever lets go of it meanwhile. It requires
  // an object owned by a shared_ptr, as create makes it.
  auto self = shared_from_this();
  _onboarding = _deps.preferences->getBool(kOnboardingKey).value_or(false);
  syncTargetLangWithLocale(languageCode);
  // Spawned and not awaited, so a slow start of Firebase does not hold up the version or the
  // configuration. The coroutine is static and uses nothing of this object.
  tk::spawn(_initializeManagers());
  co_await checkVersion();

  // The last use of the language code, hence the move. An empty result skips the assignment.
  if (auto config = co_await _loadRemoteConfig(std::move(languageCode))) _remoteConfig = std::move(*config);

  // The draws read and write only preferences: they are done before the
  // router runs again.
  _deps.abTests->updateRemoteConfigAbTests(_remoteConfig.abTests());
  _deps.abTests->launchABTests();
  notifyListeners();
}

tk::Future<void> AppManager::checkVersion() {
  auto self = shared_from_this();
  // Without a provider the version stays at its initial "1.0.0".
  if (!_deps.packageInfo) co_return;
  std::exception_ptr failure;
  try {
    _appVersion = (co_await _deps.packageInfo->fromPlatform()).version;
  } catch (...) {
    failure = std::current_exception();
  }
  // A host that cannot tell must not stop the launch.
  if (failure) tk::Log::console("[AppManager] checkVersion failed: {}", tk::describeException(failure));
}

// Tries the network row first and falls through to the cached row when the fetch or the handling
// of the fetched row throws.
tk::Future<std::optional<RemoteConfig>> AppManager::_loadRemoteConfig(std::string languageCode) {
  auto self = shared_from_this();
  auto cache = _deps.cache;

  std::exception_ptr fetchFailure;
  std::optional<Json> row;
  try {
    row = co_await _deps.remoteConfigRepository->fetchRemoteConfigJson();
  } catch (...) {
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
    // fallback, which has to wait for the cache, runs after the handler.
    fetchFailure = std::current_exception();
  }

  if (row) {
    std::exception_ptr parseFailure;
    try {
      auto config = RemoteConfig::fromJson(*row, languageCode);
      // Only a row that reads is kept: a bad one must not replace a good copy.
      co_await cache->saveRemoteConfigJson(toWire(*row));
      co_return config;
    } catch (...) {
      parseFailure = std::current_exception();
    }
    reportRemoteConfigFailure("parse failed: ", "remote_config_parse_failed: ", parseFailure);
  } else {
    reportRemoteConfigFailure("fetch failed: ", "remote_config_fetch_failed: ", fetchFailure);
  }

  const auto stored = co_await cache->loadRemoteConfigJson();
  // Nothing cached is not reported as a failure of its own; the reason for coming here was
  // reported above.
  if (!stored) co_return std::nullopt;
  std::exception_ptr cacheFailure;
  try {
    // The cache holds the raw row, not the parsed configuration, so an old copy is still read with
    // the language of this launch.
    auto config = RemoteConfig::fromJson(fromWire(*stored), languageCode);
    tk::Log::console("((AppManager[_loadRemoteConfig] using cached config");
    co_return config;
  } catch (...) {
    cacheFailure = std::current_exception();
  }
  // The second report a launch can make: a failed fetch followed by an unreadable copy gives one
  // of each, told apart by their prefixes.
  reportRemoteConfigFailure("cached config unreadable: ", "remote_config_cache_parse_failed: ", cacheFailure);
  co_return std::nullopt;
}

tk::Future<void> AppManager::_initializeManagers() { co_await FirebaseManager::instance().init(); }

}  // namespace quorvel
