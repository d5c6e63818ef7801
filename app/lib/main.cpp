/*
 * Starts the app in a fixed order and takes it down again. main claims a process-wide slot holding
 * an EntryProcess, then the coroutine start opens the preferences and translations, installs error
 * handling, connects the services, fills the locator and shows the root widget. Required steps end
 * the start with an error, while optional ones are reported and left out. Because shutdown can
 * empty the slot while start is waiting, start compares its own process with the slot after its
 * waits and stops when they differ. shutdown removes the view first, then the services, then the
 * objects they used.
 */
#include "app/lib/main.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/lib/domains/main/modules/analytics/att_util.hpp"
#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"
#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"
#include "app/lib/domains/shared/locators/locator.hpp"
#include "app/lib/domains/shared/locators/setup_locator.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/deep_link_manager.hpp"
#include "app/lib/domains/shared/managers/firebase_manager.hpp"
#include "app/lib/domains/shared/managers/notifications_manager.hpp"
#include "app/lib/domains/shared/managers/support_manager.hpp"
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"
#include "app/lib/domains/shared/services/error_routing.hpp"
#include "app/lib/domains/shared/services/home_widget_service.hpp"
#include "app/lib/domains/shared/services/live_activity_service.hpp"
#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "app/lib/domains/shared/utils/shared_preferences_util.hpp"
#include "app/lib/domains/shared/utils/url_util.hpp"
#include "app/lib/quorvel_app.hpp"
#include "packages/vorlix_analytics/vorlix_analytics.hpp"
#include "packages/vorlix_core/vorlix_core.hpp"
#include "packages/vorlix_core/vorlix_core_method_channel.hpp"
#include "platform/ads/meta_app_events_journal.hpp"
#include "platform/ads/tiktok_events_journal.hpp"
#include "platform/analytics/capture_client.hpp"
#include "platform/analytics/http_capture_transport.hpp"
#include "platform/crash/local_crash_reporter.hpp"
#include "platform/http/beast_web_socket_connector.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/plugins/channel_app_links.hpp"
#include "platform/plugins/channel_home_widget.hpp"
#include "platform/plugins/channel_live_activities.hpp"
#include "platform/plugins/channel_local_notifications.hpp"
#include "platform/plugins/channel_push_messaging.hpp"
#include "platform/plugins/channel_share_sheet.hpp"
#include "platform/plugins/channel_tracking_host.hpp"
#include "platform/plugins/channel_url_launcher.hpp"
#include "platform/signin/unavailable_apple_sign_in.hpp"
#include "platform/signin/unavailable_google_sign_in.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/supabase/supabase_settings.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/default_binary_messenger.hpp"
#include "toolkit/channels/system_chrome.hpp"
#include "toolkit/image/asset_image_loader.hpp"
#include "toolkit/l10n/localization_service.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/l10n/translation_file_loader.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets_binding.hpp"
#include "toolkit/video/ffmpeg_video_decoder.hpp"

namespace quorvel {

namespace main_entry_detail {

// Where the asset bundle keeps one JSON file of translations per locale.
constexpr std::string_view kTranslationsFolder = "lib/domains/shared/assets/translations";
// Whom product-analytics events are about until sign-in, kept across launches.
constexpr std::string_view kAnalyticsDistinctIdKey = "productAnalyticsDistinctId";

// The product-analytics client's configuration. Session replay, masking and
// surveys are choices of the hosted service's client; ours sends events and
// screens only, so they are kept here as the app states them and nothing is
// replayed.
struct ProductAnalyticsConfig {
  platform::CaptureClient::Settings client;
  // When true, initPosthog sends an event for the launch and for later resumes and pauses.
  bool captureApplicationLifecycleEvents = true;
  bool debug = false;
  bool sessionReplay = true;
  bool maskAllTexts = false;
  bool maskAllImages = false;
  bool surveys = false;
};

// What the entry set up, for `shutdown` to release. One per process.
struct EntryProcess {
  // Not owned, like loop and locator below: they come from the environment or are process-wide,
  // and must stay alive until shutdown has finished with them.
  tk::WidgetsBinding* binding = nullptr;
  tk::EventLoop* loop = nullptr;
  std::shared_ptr<tk::BinaryMessenger> messenger;
  Locator* locator = nullptr;
  std::shared_ptr<platform::LocalCrashReporter> crash;
  // Empty until start installs the error handlers; shutdown uninstalls them only if it is set.
  std::unique_ptr<ErrorRouting> errors;
  std::shared_ptr<platform::CaptureClient> productAnalytics;
  std::unique_ptr<tk::AppLifecycleListener> lifecycleEvents;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<platform::WebSocketConnector> webSockets;
  // Empty until initBackend succeeds. wireProcessServices, the locator and the root widget all
  // take it from here, so they have to come later.
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  std::shared_ptr<tk::Localizations> localizations;
  std::shared_ptr<tk::LocalizationService> localizationService;
  std::shared_ptr<platform::plugins::TrackingHost> tracking;
  // The decoder refers to this loader. Members are destroyed in reverse order, so the loader has
  // to stay declared before the decoder to outlive it.
  std::unique_ptr<tk::AssetImageLoader> videoAssets;
  std::unique_ptr<tk::FfmpegVideoDecoder> videoDecoder;
  // Set once runApp has returned; tells shutdown that there is a root widget to remove.
  bool rootShown = false;
};

// A filled slot means that a start is under way, has finished or has failed. Only shutdown empties
// it, so a failed start also needs a shutdown before main can be called again.
std::shared_ptr<EntryProcess>& entryProcess() {
  static std::shared_ptr<EntryProcess> process;
  return process;
}

// Still the start `main` is running (not shut down meanwhile).
bool current(const std::shared_ptr<EntryProcess>& process) { return entryProcess() == process; }

// A type of its own, so that a step which tolerates failures can tell a shutdown from an error and
// let it through.
class StartCancelled : public std::runtime_error {
 public:
  StartCancelled() : std::runtime_error("the app was shut down during its start") {}
};

// start and initLibraries call this after the steps they wait for. Going on after a shutdown would
// put services back into the shared managers that shutdown has just emptied.
void stopIfShutDown(const std::shared_ptr<EntryProcess>& process) {
  if (!current(process)) throw StartCancelled();
}

// An optional service that could not start: reported, and the start goes on.
void reportSkipped(std::string_view what, const std::exception_ptr& error) {
  // The same reason goes to the console and to the analytics manager, so a skipped service leaves
  // a trace in both.
  const std::string reason = tk::describeException(error);
  tk::Log::console("[Start] {} failed and is left out: {}", what, reason);
  AnalyticsManager::instance().logError(std::string(what) + " start failed: " + reason);
}

// A required step that failed ends the start.
[[noreturn]] void failRequired(std::string_view what, const std::exception_ptr& error) {
  // The original error is replaced by a std::runtime_error that names the step, as in "the
  // translations failed: ...", and that error reaches the caller through the future of start.
  const std::string reason = tk::describeException(error);
  tk::Log::console("[Start] the app cannot start: {} failed: {}", what, reason);
  throw std::runtime_error(std::string(what) + " failed: " + reason);
}

std::string settingOr(const AppEnvironment& env, std::string_view name, std::string fallback = {}) {
  // A missing setting becomes the fallback, which is an empty string unless the caller gives one.
  return env.setting(name).value_or(std::move(fallback));
}

std::vector<tk::Locale> supportedLocales() {
  return {tk::Locale("fr", "FR"), tk::Locale("fr", "CH"), tk::Locale("en"),
          tk::Locale("es"),       tk::Locale("de"),       tk::Locale("nl")};
}

// Portrait only on a phone; every orientation on a tablet. Without a view
// (no size reported yet) nothing is asked.
tk::Future<void> applyOrientations(tk::WidgetsBinding& binding, std::shared_ptr<tk::BinaryMessenger> messenger) {
  const auto& metrics = binding.metrics();
  std::vector<AppDisplay> displays;
  if (metrics.size.width > 0 && metrics.size.height > 0) {
    // The metrics hold the logical size, so it is multiplied by the pixel ratio: 390 × 844 at a
    // ratio of 3 is passed on as 1170 × 2532.
    displays.push_back({.physicalSize = {metrics.size.width * metrics.devicePixelRatio,
                                         metrics.size.height * metrics.devicePixelRatio},
                        .devicePixelRatio = metrics.devicePixelRatio});
  }
  const tk::SystemChrome chrome(std::move(messenger));
  // AppLayout chooses the orientations from the displays; the callback only sends its choice to
  // the host through chrome.
  co_await AppLayout::applyPreferredOrientations(
      displays, [chrome](const std::vector<tk::DeviceOrientation>& orientations) {
        return chrome.setPreferredOrientations(orientations);
      });
}

tk::Future<void> initLocalization(std::shared_ptr<EntryProcess> process, AppEnvironment env) {
  // One loader serves both the widget tree's localizations and the service that the locator uses
  // for translating outside it, so both read the same files.
  auto loader = std::make_shared<tk::TranslationFileLoader>(env.assetDirectory / kTranslationsFolder);
  // Takes the preferences instance now, so SharedPreferencesUtil::init must have run before.
  process->localizations = tk::Localizations::create(
      {.supportedLocales = supportedLocales(), .fallbackLocale = tk::Locale("en")}, loader,
      SharedPreferencesUtil::instance());
  process->localizationService = std::make_shared<tk::LocalizationService>(loader);
  co_await process->localizations->init(process->binding->deviceLocales());
}

tk::Future<void> initPushAndCrash(std::shared_ptr<EntryProcess> process, AppEnvironment env) {
  // Comes first: if it throws, no crash reporter is made, and start reports the step as skipped
  // and goes on without one.
  co_await FirebaseManager::instance().init();
  process->crash = std::make_shared<platform::LocalCrashReporter>(
      platform::LocalCrashReporter::Options{.dataDirectory = env.dataDirectory});
  // The services are read, changed and set back as a whole, so that fields filled by other steps
  // are kept. initPosthog does the same for its client.
  auto services = AnalyticsManager::instance().services();
  services.crashReporter = process->crash;
  AnalyticsManager::instance().setServices(services);
}

void captureLifecycleEvent(const std::weak_ptr<platform::CaptureClient>& weak, std::string event) {
  // The listener holds a weak pointer and so does not keep the client alive; once the client is
  // gone the event is dropped.
  if (auto client = weak.lock()) client->capture(std::move(event), std::nullopt);
}

tk::Future<void> initPosthog(std::shared_ptr<EntryProcess> process, AppEnvironment env) {
  auto preferences = SharedPreferencesUtil::instance();
  std::string distinctId = preferences->getString(std::string(kAnalyticsDistinctIdKey)).value_or("");
  // A missing id and an empty one are treated alike: a new one is made and saved at once, so that
  // the next launch finds the same id.
  if (distinctId.empty()) {
    distinctId = tk::uuidV4();
    preferences->setString(std::string(kAnalyticsDistinctIdKey), distinctId);
  }
  ProductAnalyticsConfig config{.client = {.host = settingOr(env, "QUORVEL_ANALYTICS_HOST"),
                                           .apiKey = settingOr(env, "QUORVEL_ANALYTICS_API_KEY"),
                                           .distinctId = distinctId}};
  // The transport shares the process's HTTP client instead of opening its own.
  auto client = platform::CaptureClient::create(config.client,
                                                std::make_shared<platform::HttpCaptureTransport>(process->http));
  process->productAnalytics = client;
  auto services = AnalyticsManager::instance().services();
  services.productAnalytics = client;
  AnalyticsManager::instance().setServices(services);
  if (config.captureApplicationLifecycleEvents) {
    std::weak_ptr<platform::CaptureClient> weak = client;
    // This launch is captured directly; the listener below adds an event whenever the app resumes
    // or pauses.
    captureLifecycleEvent(weak, "Application Opened");
    process->lifecycleEvents = std::make_unique<tk::AppLifecycleListener>(tk::AppLifecycleListener::Callbacks{
        .onResume = [weak] { captureLifecycleEvent(weak, "Application Opened"); },
        .onPause = [weak] { captureLifecycleEvent(weak, "Application Backgrounded"); }});
  }
  // Nothing is awaited here, so this statement is what makes the function a coroutine. Exceptions
  // thrown above therefore travel through the future to the caller's co_await.
  co_return;
}

void initBackend(EntryProcess& process, const AppEnvironment& env) {
  // Plain http only to this machine: tokens never cross a network in the clear.
  auto settings = platform::supabase::SupabaseSettings::make(settingOr(env, "QUORVEL_BACKEND_URL"),
                                                             settingOr(env, "QUORVEL_ANON_KEY"), false);
  // Unusable settings come back as an error text, not as an exception. It is thrown here so that
  // initLibraries can end the start with it.
  if (!settings) throw std::runtime_error(settings.error());
  process.client = std::make_shared<platform::supabase::SupabaseClient>(
      std::move(*settings), process.http, process.webSockets, SharedPreferencesUtil::instance());
}

// The channel clients of the process-wide services, on the app's end of the
// host connection.
void wireProcessServices(EntryProcess& process, const AppEnvironment& env) {
  const auto& messenger = env.messenger;
  // One messaging client is shared by the SDK bridge and the notifications manager, which both
  // receive it below.
  auto messaging = std::make_shared<platform::plugins::ChannelPushMessaging>(messenger);
  // Also kept in the process, because locatorDependencies later hands the same object to the ads
  // services.
  process.tracking = std::make_shared<platform::plugins::ChannelTrackingHost>(messenger);
  LocalNotifsManager::instance()->setNotifications(
      std::make_shared<platform::plugins::ChannelLocalNotifications>(messenger));
  HomeWidgetService::instance().setHomeWidget(std::make_shared<platform::plugins::ChannelHomeWidget>(messenger));
  LiveActivityService::instance().setLiveActivities(
      std::make_shared<platform::plugins::ChannelLiveActivities>(messenger));
  UrlUtil::setServices({.launcher = std::make_shared<platform::plugins::ChannelUrlLauncher>(messenger),
                        .shareSheet = std::make_shared<platform::plugins::ChannelShareSheet>(messenger),
                        .supportChat = {.address = settingOr(env, "QUORVEL_SUPPORT_CHAT_ADDRESS"),
                                        .phoneNumber = settingOr(env, "QUORVEL_SUPPORT_PHONE_NUMBER")}});
  // Has to be in place before initLibraries configures the SDK, which follows this function.
  vorlix::VorlixCorePlatform::setInstance(std::make_shared<vorlix::VorlixCoreMethodChannel>(
      messenger, env.setting(vorlix::VorlixCoreMethodChannel::kAppIdSetting)));
  // process.client must already be set, so initBackend has to run before this function.
  VorlixManager::instance().setDependencies({.client = process.client, .messaging = messaging});
  NotificationsManager::instance().setDependencies({.messaging = messaging});
  AttUtil::instance().setServices({.tracking = process.tracking});
}

// When ready, the SDK's analytics puts its error report in front of the
// handlers the entry installed.
tk::Future<void> initVorlixAnalytics() {
  // The result is only logged, whatever it says; an exception would reach initLibraries, which
  // reports the SDK as skipped.
  const auto result = co_await vorlix::VorlixAnalytics::instance().initialize();
  tk::Log::console("Vorlix Analytics: {}", result.toString());
}

// Product analytics, the engagement SDK, its bridge and the support messenger are optional, each
// with its own try block so that one failure does not prevent the next step. Only the backend
// client is required.
tk::Future<void> initLibraries(std::shared_ptr<EntryProcess> process, AppEnvironment env) {
  try {
    co_await initPosthog(process, env);
  } catch (...) {
    reportSkipped("product analytics", std::current_exception());
  }
  stopIfShutDown(process);

  try {
    // Comes before wireProcessServices, which passes the new client on to the SDK bridge.
    initBackend(*process, env);
  } catch (...) {
    failRequired("the backend client (QUORVEL_BACKEND_URL, QUORVEL_ANON_KEY)", std::current_exception());
  }
  wireProcessServices(*process, env);

  try {
    co_await vorlix::VorlixCore::instance().configure();
    // Checked between the two waits as well, so that analytics is not initialised after a shutdown
    // during configure.
    stopIfShutDown(process);
    co_await initVorlixAnalytics();
  } catch (const StartCancelled&) {
    throw;
  } catch (...) {
    reportSkipped("the engagement SDK", std::current_exception());
  }
  stopIfShutDown(process);

  try {
    // Runs even when the SDK above could not be configured; its client and messaging were set by
    // wireProcessServices.
    VorlixManager::instance().init();
  } catch (...) {
    reportSkipped("the SDK bridge", std::current_exception());
  }
  try {
    co_await SupportManager::instance().init();
  } catch (...) {
    reportSkipped("the support messenger", std::current_exception());
  }
  stopIfShutDown(process);
}

LocatorDependencies locatorDependencies(const EntryProcess& process, const AppEnvironment& env) {
  // The callbacks capture shared pointers by value and not the process itself, so they stay valid
  // without referring back to EntryProcess. The client and the localization service must exist
  // before this is called.
  return {.client = [client = process.client] { return client; },
          .apple = std::make_shared<platform::signin::UnavailableAppleSignIn>(),
          .google = std::make_shared<platform::signin::UnavailableGoogleSignIn>(),
          .googleSettings = {.clientId = env.setting("QUORVEL_GOOGLE_CLIENT_ID"),
                             .serverClientId = env.setting("QUORVEL_GOOGLE_SERVER_CLIENT_ID")},
          .translate = [service = process.localizationService](
                           std::string_view key) { return service->translate(key); },
          .tiktokEvents = std::make_shared<platform::ads::TikTokEventsJournal>(
              platform::ads::TikTokEventsJournal::Options{.dataDirectory = env.dataDirectory,
                                                           .tracking = process.tracking}),
          .tiktokSettings = {.appStoreId = settingOr(env, "QUORVEL_APP_STORE_ID"),
                             .tiktokAppId = settingOr(env, "QUORVEL_TIKTOK_APP_ID"),
                             .accessToken = settingOr(env, "QUORVEL_TIKTOK_ACCESS_TOKEN")},
          .metaAppEvents = std::make_shared<platform::ads::MetaAppEventsJournal>(env.dataDirectory),
          .tracking = process.tracking};
}

void installVideoDecoder(EntryProcess& process, const AppEnvironment& env) {
  // The binding keeps the decoder it already has. videoDecoder then stays empty, which also tells
  // shutdown to leave the binding's decoder alone.
  if (env.keepBindingVideoDecoder) return;
  process.videoAssets = std::make_unique<tk::AssetImageLoader>(env.assetDirectory);
  process.videoDecoder = std::make_unique<tk::FfmpegVideoDecoder>(*process.videoAssets);
  // The pipeline gets a plain pointer while the process owns the decoder, so shutdown must clear
  // it before the process goes.
  process.binding->pipeline().setVideoDecoder(process.videoDecoder.get());
}

// Both parameters are taken by value: the coroutine keeps its own share of the process and its own
// copy of the environment across its waits, even after shutdown has emptied the slot.
tk::Future<void> start(std::shared_ptr<EntryProcess> process, AppEnvironment env) {
  tk::WidgetsBinding& binding = *process->binding;

  co_await applyOrientations(binding, env.messenger);
  stopIfShutDown(process);

  // The saved locale lives in the preferences, so they open first.
  try {
    SharedPreferencesUtil::init(env.dataDirectory);
  } catch (...) {
    failRequired("the preferences (preferences.json in the data directory)", std::current_exception());
  }
  try {
    co_await initLocalization(process, env);
  } catch (...) {
    failRequired("the translations", std::current_exception());
  }
  stopIfShutDown(process);

  try {
    co_await initPushAndCrash(process, env);
  } catch (...) {
    reportSkipped("crash reporting", std::current_exception());
  }
  stopIfShutDown(process);
  // process->crash may still be empty here, when the step above was skipped.
  process->errors = std::make_unique<ErrorRouting>(process->crash);
  // Installed before initLibraries, because the SDK's analytics puts its own report in front of
  // the handlers it finds.
  process->errors->install(binding, *process->loop);

  co_await initLibraries(process, env);

  // Needs the backend client and the tracking host, both made in initLibraries. The ads step below
  // already takes its service from the locator.
  setupLocator(*process->locator, locatorDependencies(*process, env));

  try {
    co_await process->locator->get<AdsTrackingService>()->initSdk();
  } catch (...) {
    reportSkipped("ads attribution", std::current_exception());
  }
  stopIfShutDown(process);

  // The link that opened the app is the router's first location.
  std::optional<std::string> launchLocation;
  // A link that cannot be read does not stop the start: launchLocation stays empty and the app
  // opens without one. The failure goes to the console only.
  try {
    const auto link = co_await platform::plugins::ChannelAppLinks(env.messenger).getInitialLink();
    if (link) launchLocation = DeepLinkManager::locationOf(*link);
  } catch (...) {
    tk::Log::console("[Start] the launch link could not be read: {}", tk::describeException(std::current_exception()));
  }
  stopIfShutDown(process);

  installVideoDecoder(*process, env);
  // The localizations scope wraps the whole app, so that the widgets below it can look up
  // translations. The preferences, client and locator it passes on have been ready since the
  // earlier steps.
  binding.runApp(tk::WidgetPtr(tk::LocalizationsScope(
      process->localizations, tk::WidgetPtr(QuorvelApp({.preferences = SharedPreferencesUtil::instance(),
                                                        .client = process->client,
                                                        .messenger = env.messenger,
                                                        .locator = process->locator,
                                                        .localizationService = process->localizationService,
                                                        .http = process->http,
                                                        .temporaryDirectory = env.dataDirectory / "tmp",
                                                        .launchLocation = std::move(launchLocation)})))));
  process->rootShown = true;
}

}  // namespace main_entry_detail

// An ordinary function, not a coroutine: the slot is claimed before it returns, so a second call
// is refused even while the first start is still waiting.
tk::Future<void> main(AppEnvironment env) {
  using namespace main_entry_detail;
  if (entryProcess()) {
    tk::Log::console("[Start] the app module is already running");
    // The refusal is delivered as a failed future, like the errors of start, and the running
    // process is left as it is.
    return tk::Future<void>::error(std::make_exception_ptr(std::logic_error("quorvel::main called twice without shutdown")));
  }
  tk::setDefaultBinaryMessenger(env.messenger);
  auto process = std::make_shared<EntryProcess>();
  // The slot must be filled before start runs, since its first check compares the process with the
  // slot and would otherwise stop at once.
  entryProcess() = process;
  // A null binding, loop or locator in the environment selects the process-wide one. The loop's
  // default comes from the binding chosen here, so the binding is settled first.
  process->binding = env.binding != nullptr ? env.binding : &tk::WidgetsBinding::instance();
  process->loop = env.loop != nullptr ? env.loop : &process->binding->loop();
  process->messenger = env.messenger;
  process->locator = env.locator != nullptr ? env.locator : &locator();
  process->http = std::make_shared<platform::CurlHttpClient>();
  process->webSockets = std::make_shared<platform::BeastWebSocketConnector>();
  // The slot keeps its own share of the process, so moving the local one into the coroutine does
  // not empty it.
  return start(std::move(process), std::move(env));
}

void shutdown() {
  using namespace main_entry_detail;
  // Moving out empties the slot at once, so a start that is still waiting stops at its next check.
  // With no process, the managers below are reset all the same.
  auto process = std::move(entryProcess());
  if (process && process->binding != nullptr) {
    if (process->rootShown) {
      // The empty root is followed by a frame so that the old widgets are taken down now, while
      // the locator and the services they may use still exist.
      process->binding->runApp(nullptr);
      process->binding->buildFrame();
    }
    // Only a decoder installed by installVideoDecoder is detached. This has to happen while the
    // process still owns it, or the pipeline would keep a dangling pointer.
    if (process->videoDecoder) process->binding->pipeline().setVideoDecoder(nullptr);
  }
  // The handlers are removed before the process is released, because ErrorRouting and the crash
  // reporter belong to it.
  if (process && process->errors) process->errors->uninstall();
  if (process && process->locator != nullptr) process->locator->reset();

  // These managers outlive the process, so each is emptied by hand. Otherwise they would keep
  // their shared clients, and a later main would begin with the old ones.
  VorlixManager::instance().reset();
  NotificationsManager::instance().reset();
  AttUtil::instance().reset();
  SupportManager::instance().setServices({});
  LocalNotifsManager::instance()->setNotifications(nullptr);
  HomeWidgetService::instance().setHomeWidget(nullptr);
  LiveActivityService::instance().setLiveActivities(nullptr);
  UrlUtil::setServices({});
  vorlix::VorlixCorePlatform::setInstance(nullptr);
  AnalyticsManager::instance().setServices({});
  // Dropped after the managers above have been emptied; the next start opens the preferences again
  // with init.
  SharedPreferencesUtil::setInstance(nullptr);
  // The process's objects go before the default messenger, which some of them use.
  process.reset();
  tk::setDefaultBinaryMessenger(nullptr);
}

}  // namespace quorvel
