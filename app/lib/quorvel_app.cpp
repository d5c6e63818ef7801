/*
 * Holds the state behind the root view, with small adapters that fit app objects to the contracts
 * other code reads. At mounting it makes the core managers in dependency order and ends with the
 * router, which takes three of them. Each build puts those managers into a provider scope, adds
 * lazy entries for objects made from the services given to the view, and draws the app frame
 * around the router's view. After the first frame a coroutine starts the app state, then keeps the
 * SDK and the home-screen widget fed from the user manager until the view is disposed.
 */
#include "app/lib/quorvel_app.hpp"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/domains/main/modules/analytics/ads_tracking_event_tracker.hpp"
#include "app/lib/domains/main/modules/analytics/att_util.hpp"
#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/launch_sheets_reminders_impl.hpp"
#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"
#include "app/lib/domains/main/modules/sheets/domain/usecases/update_review_sheet.hpp"
#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"
#include "app/lib/domains/shared/contracts/app_navigator.hpp"
#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "app/lib/domains/shared/contracts/folder_bottomsheet_launcher.hpp"
#include "app/lib/domains/shared/contracts/launch_synchronization.hpp"
#include "app/lib/domains/shared/locators/locator.hpp"
#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/app_deep_links.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/connectivity_manager.hpp"
#include "app/lib/domains/shared/managers/deep_link_manager.hpp"
#include "app/lib/domains/shared/managers/features_votes_manager.hpp"
#include "app/lib/domains/shared/managers/notifications_manager.hpp"
#include "app/lib/domains/shared/managers/podcast_manager.hpp"
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_file_sharer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_screen_builder.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_services.hpp"
#include "app/lib/domains/shared/contracts/sheet_pdf_export_builder.hpp"
#include "app/lib/domains/shared/contracts/url_sharer.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/scan_manager.hpp"
#include "app/lib/domains/shared/managers/theme_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"
#include "app/lib/domains/shared/navigation/navigation_router.hpp"
#include "app/lib/domains/shared/network/repositories/feedback/feedback_repositories.hpp"
#include "app/lib/domains/shared/network/repositories/remote_config_repository.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/lib/domains/shared/services/home_widget_service.hpp"
#include "app/lib/domains/shared/utils/url_util.hpp"
#include "app/lib/domains/shared/services/launch_data_synchronization.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "app/lib/domains/shared/ui/theme/app_theme.hpp"
#include "app/lib/domains/shared/utils/app_temporary_directory.hpp"
#include "platform/http/http_client.hpp"
#include "platform/plugins/channel_app_links.hpp"
#include "platform/plugins/channel_connectivity.hpp"
#include "platform/plugins/channel_image_picker.hpp"
#include "platform/plugins/channel_print_service.hpp"
#include "platform/plugins/channel_save_dialog.hpp"
#include "platform/plugins/channel_share_sheet.hpp"
#include "platform/plugins/channel_package_info_provider.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/l10n/localization_service.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace quorvel_app_detail {

// The data layer's navigation, on the app's router.
class RouterNavigator final : public AppNavigator {
 public:
  // Holds the router weakly, so a data manager that owns this navigator does not keep the router
  // alive. An empty pointer is accepted too: the lock then fails at each call and a replace does
  // nothing.
  explicit RouterNavigator(std::weak_ptr<tk::Router> router) : _router(std::move(router)) {}
  void replace(std::string location) override {
    if (auto router = _router.lock()) router->replace(std::move(location));
  }

 private:
  std::weak_ptr<tk::Router> _router;
};

// The sheets library's folder sheet, until that library lands.
class NoFolderBottomsheet final : public FolderBottomsheetLauncher {
 public:
  void show(Request) override {}
  void closeCurrentScreen() override {}
};

// Links and files leave through the system share sheet.
class UrlUtilSharer final : public UrlSharer, public SheetAttachmentsFileSharer {
 public:
  void shareUrl(tk::BuildContext& context, std::string url) override {
    // The contract returns nothing, so the share is started and not waited for. `shareFile` below
    // hands its future back instead, and its caller can wait for the end and see a failure.
    tk::spawn(UrlUtil::shareUrl(context, std::move(url)));
  }
  tk::Future<void> shareFile(tk::BuildContext& context, std::vector<std::uint8_t> bytes,
                             std::string fileName) override {
    return UrlUtil::shareFile(context, std::move(bytes), std::move(fileName));
  }
};

// The sheet screen's export, over the app's sheets manager.
class AppSheetPdfExportBuilder final : public SheetPdfExportBuilder {
 public:
  // The manager must not be null: it is dereferenced at once to make the inner builder.
  explicit AppSheetPdfExportBuilder(std::shared_ptr<ReviewSheetsManager> sheets)
      : _sheets(std::move(sheets)), _builder(*_sheets) {}
  tk::WidgetPtr sheetPdfExport(std::function<void()> onBack) override { return _builder.sheetPdfExport(std::move(onBack)); }

 private:
  // Declared before the builder, which was made from a reference to this manager. Members are
  // initialized in this order and destroyed in reverse, so the manager is there for the builder's
  // whole life; swapping the two lines would dereference an empty pointer.
  std::shared_ptr<ReviewSheetsManager> _sheets;
  SheetPdfExportScreenBuilder _builder;
};

// Work started without waiting whose failure is a console line, not an
// uncaught error.
tk::Future<void> inBackground(tk::Future<void> work, const char* what) {
  // The future is taken by value, so the coroutine owns the work while it waits. The label is only
  // a pointer and is read after the wait, so it must outlive the work; callers pass string
  // literals. Catching everything also covers exceptions that do not derive from `std::exception`.
  try {
    co_await work;
  } catch (...) {
    tk::Log::console("[Start] {} failed: {}", what, tk::describeException(std::current_exception()));
  }
}

// Turns an unregistered type into a null pointer. A caller must either bring its own fallback, as
// for the user repository, or pass the null on to a manager as an absent service.
template <class T>
std::shared_ptr<T> fromLocator(Locator& locator) {
  return locator.isRegistered<T>() ? locator.get<T>() : nullptr;
}

// The files of the fonts the screen's text is measured with, for the PDF export.
std::vector<std::filesystem::path> appFontFiles(tk::WidgetsBinding* binding) {
  // The list stays empty without a binding, with a text measurer that is not the Pango one, or
  // with a measurer that has no fonts. It gets one entry per face and is not deduplicated, so a
  // file that holds two faces is listed twice.
  std::vector<std::filesystem::path> files;
  const auto* pango =
      binding != nullptr ? dynamic_cast<const tk::PangoTextMeasurer*>(&binding->pipeline().text()) : nullptr;
  if (pango == nullptr || !pango->fonts()) return files;
  for (const auto& face : pango->fonts()->faces()) files.push_back(face.file);
  return files;
}

}  // namespace quorvel_app_detail

namespace {

using quorvel_app_detail::fromLocator;
using quorvel_app_detail::inBackground;
using quorvel_app_detail::NoFolderBottomsheet;
using quorvel_app_detail::RouterNavigator;

// Owns the core managers for as long as the view lives. Callbacks that may run after the view is
// closed hold this state weakly and check that it is still mounted; the listeners that capture it
// directly are dropped in `dispose`.
class QuorvelAppState final : public tk::State<QuorvelApp> {
 protected:
  // The order is fixed by the dependencies: the cache and the tests manager go into the app
  // manager, the cache also into the user manager, the app and user managers into the auth
  // manager, and all three managers into the router. Moving a step up would hand an empty pointer
  // to the next one.
  void initState() override {
    const auto& services = widget().services();
    Locator& locator = *_locator();
    // One cache for the whole app: the app, user, sheets and folders managers share this instance,
    // so a single flush when the app is hidden or paused covers what they all have pending.
    _offlineCache = std::make_shared<OfflineLaunchCache>(services.preferences);
    _abTests = services.abTests ? services.abTests : ABTestsManager::instance();

    _appManager = AppManager::create(
        {.preferences = services.preferences,
         .remoteConfigRepository = std::make_shared<RemoteConfigRepository>(services.client),
         .cache = _offlineCache,
         .packageInfo = std::make_shared<platform::plugins::ChannelPackageInfoProvider>(services.messenger),
         .abTests = _abTests});
    // A repository registered by the entry wins, so the locator's users and this view work on the
    // same object. Otherwise a new one is made on the same backend client. Whichever is chosen is
    // also the one provided to the tree.
    _userRepository = fromLocator<UserRepository>(locator);
    if (!_userRepository) _userRepository = std::make_shared<UserRepository>(services.client);
    // Null when the entry registered none. The user manager and the auth manager get the same
    // object.
    auto authService = fromLocator<AuthService>(locator);
    _userManager = UserManager::create({.userRepository = _userRepository,
                                        .authService = authService,
                                        .client = services.client,
                                        .preferences = services.preferences,
                                        .offlineCache = _offlineCache,
                                        .adsTracking = fromLocator<AdsTrackingService>(locator),
                                        .translate = _translator()});
    _deepLinkManager =
        DeepLinkManager::create(std::make_shared<platform::plugins::ChannelAppLinks>(services.messenger));
    _authManager = AuthManager::create({.appState = _appManager,
                                        .userManager = _userManager,
                                        .authService = authService,
                                        .client = services.client,
                                        .preferences = services.preferences,
                                        .adsTracking = std::make_shared<AdsTrackingEventTracker>(
                                            fromLocator<AdsTrackingService>(locator)),
                                        .translate = _translator()});
    _navigation = std::make_shared<NavigationRouter>(NavigationRouter::Dependencies{
        .appManager = _appManager,
        .userManager = _userManager,
        .authManager = _authManager,
        .launchLocation = services.launchLocation});

    // Comes after the router is made, because the link listener copies a weak pointer to it.
    // Called earlier, it would copy an empty pointer and later links would go nowhere.
    _initializeDynamicLink();
    // Before the app is suspended, the newest offline copy reaches the disk.
    _lifecycle = std::make_unique<tk::AppLifecycleListener>(tk::AppLifecycleListener::Callbacks{
        .onHide = [cache = _offlineCache] { cache->completePendingSaves(); },
        .onPause = [cache = _offlineCache] { cache->completePendingSaves(); }});
    // Start-up waits for the first frame. The view can be closed before that frame ends, so the
    // callback holds it weakly and does nothing once it is gone or unmounted.
    context().binding().addPostFrameCallback([weak = weak_from_this()](tk::Duration) {
      auto self = std::static_pointer_cast<QuorvelAppState>(weak.lock());
      if (self && self->mounted()) tk::spawn(self->onStartUp());
    });
  }

  // First before the first build, then at each change of locale.
  void didChangeDependencies() override {
    // The language code is stored before the service is looked at, so it follows the locale even
    // when no localization service was given. With a French locale, `_languageCode` becomes "fr"
    // and the translations then load in the background; a failed load is a console line and the
    // view goes on.
    const tk::Locale locale = _locale();
    _languageCode = locale.languageCode();
    auto service = widget().services().localizationService;
    if (!service) return;
    tk::spawn(inBackground(service->load(locale), "LocalizationService.load"));
  }

  // The two user listeners capture this state by raw pointer, so they must be gone before it is
  // destroyed; a later change of the user would otherwise call into freed memory.
  void dispose() override {
    _vorlixListener.reset();
    _homeWidgetListener.reset();
    _lifecycle.reset();
  }

  tk::WidgetPtr build(tk::BuildContext&) override {
    // The builder supplies a context beneath the provider scope; the router is read from that one
    // because the context given to `build` lies above the scope.
    return tk::ProviderScope(_providers(), tk::Builder([](tk::BuildContext& context) -> tk::WidgetPtr {
                               auto router = context.read<NavigationRouter>().goRouter();
                               // Only this part listens to the theme manager, so a change of theme
                               // mode rebuilds the app frame without making the provider list
                               // again.
                               return tk::Consumer<ThemeManager>([router](tk::BuildContext& c, ThemeManager& theme) {
                                 auto* l10n = tk::LocalizationsScope::maybeOf(c);
                                 return tk::App({
                                     .title = "Quorvel",
                                     .theme = AppLayout::bottomSheetTheme(AppTheme::light()),
                                     .darkTheme = AppLayout::bottomSheetTheme(AppTheme::dark()),
                                     .themeMode = theme.themeMode(),
                                     .locale = l10n != nullptr ? std::optional(l10n->locale()) : std::nullopt,
                                     .supportedLocales =
                                         l10n != nullptr ? l10n->supportedLocales() : std::vector<tk::Locale>{},
                                     .home = router->view(),
                                 });
                               });
                             }));
  }

 private:
  // Never null: without a given locator it is the address of the process-wide one. The pointer is
  // not owned, and lazy provider entries keep it, so a given locator must outlive the view.
  Locator* _locator() const {
    auto* given = widget().services().locator;
    return given != nullptr ? given : &locator();
  }

  // Returns a function that managers can keep: it shares ownership of the service and looks each
  // key up when called, so text asked for after a reload comes from the new translations. Without
  // a service the key itself is the text.
  Translator _translator() const {
    auto service = widget().services().localizationService;
    if (!service) return keyAsText;
    return [service](std::string_view key) { return service->translate(key); };
  }

  // Falls back to English when no localization scope lies above the view, so a language code is
  // there even without one.
  tk::Locale _locale() {
    auto* l10n = tk::LocalizationsScope::maybeOf(context());
    return l10n != nullptr ? l10n->locale() : tk::Locale("en");
  }

  // This accessor and the next two prefer the object given with the services and otherwise use the
  // process-wide one. Given objects are plain pointers that this view does not own, so they must
  // outlive it.
  VorlixManager& _vorlix() const {
    auto* given = widget().services().vorlix;
    return given != nullptr ? *given : VorlixManager::instance();
  }
  NotificationsManager& _notifications() const {
    auto* given = widget().services().notifications;
    return given != nullptr ? *given : NotificationsManager::instance();
  }
  HomeWidgetService& _homeWidget() const {
    auto* given = widget().services().homeWidget;
    return given != nullptr ? *given : HomeWidgetService::instance();
  }

  // The two link routes, then the manager follows the links; later links
  // also reach the router.
  void _initializeDynamicLink() {
    // Routes and listener are both in place before `init` starts, so a link it delivers right away
    // already finds them. The listener holds the router's owner weakly and drops a link that
    // arrives after it is gone.
    registerAppDeepLinks(*_deepLinkManager, _appManager);
    std::weak_ptr<NavigationRouter> navigation = _navigation;
    _deepLinkManager->setLocationListener([navigation](const std::string& location) {
      if (auto owner = navigation.lock()) owner->goRouter()->go(location);
    });
    tk::spawn(_deepLinkManager->init());
  }

  // Runs at each build. The core managers are passed as values from this state's members, so a
  // rebuild hands the tree the same instances. The lazy entries capture copies of what they need,
  // since they may run long after this call has returned.
  std::vector<tk::ProviderEntry> _providers() {
    const auto& services = widget().services();
    auto client = services.client;
    auto preferences = services.preferences;
    Locator* locator = _locator();
    HomeWidgetService* homeWidget = &_homeWidget();
    std::weak_ptr<NavigationRouter> navigation = _navigation;
    // One object serves both sharing contracts; it is entered below once under each type.
    auto sharer = std::make_shared<quorvel_app_detail::UrlUtilSharer>();
    std::vector<tk::ProviderEntry> entries{
        tk::Provide<UserRepository>::value(_userRepository),
        tk::Provide<DeepLinkManager>::value(_deepLinkManager),
        tk::Provide<AppManager>::value(_appManager),
        tk::Provide<ConnectivityManager>::lazy([messenger = services.messenger](tk::BuildContext&) {
          return ConnectivityManager::create(std::make_shared<platform::plugins::ChannelConnectivity>(messenger));
        }),
        tk::Provide<ConnectivityStatus>::lazy(
            [](tk::BuildContext& c) -> std::shared_ptr<ConnectivityStatus> {
              // The same object as the connectivity manager under its narrower contract, so both
              // kinds of reader see one state. Reading the contract first also makes the manager.
              return c.readShared<ConnectivityManager>();
            },
            false),
        tk::Provide<UserManager>::value(_userManager),
        tk::Provide<ABTestsManager>::value(_abTests),
        tk::Provide<ReviewSheetsManager>::lazy([client, preferences, locator, homeWidget, navigation,
                                                cache = _offlineCache, app = _appManager](tk::BuildContext&) {
          // The update use case is null when the locator has none. If the router's owner is
          // already gone, the navigator gets an empty router and its calls do nothing.
          auto sheets = ReviewSheetsManager::create(
              {.client = client,
               .updateReviewSheet = fromLocator<UpdateReviewSheet>(*locator),
               .launchSheetsReminders = std::make_shared<LaunchSheetsRemindersImpl>(RemindersDependencies{}),
               .appManager = app,
               .cache = cache,
               .preferences = preferences,
               .navigator = std::make_shared<RouterNavigator>(
                   navigation.lock() ? navigation.lock()->goRouter() : std::shared_ptr<tk::Router>()),
               .banners = std::make_shared<BannerManager>()});
          // The listener is stored in the manager it watches. A strong pointer there would make
          // the manager own itself and never be destroyed, so the capture is weak.
          std::weak_ptr<ReviewSheetsManager> weak = sheets;
          sheets->addListener([weak, homeWidget] {
            if (auto manager = weak.lock()) {
              // Sends the full count at each notification, not a difference: with 12 sheets loaded
              // the widget gets 12, and after one is deleted, 11. Nothing is sent at creation, so
              // the first count goes out with the first notification.
              homeWidget->updateSheetCount(static_cast<std::int64_t>(manager->sheets().size()));
            }
          });
          return sheets;
        }),
        tk::Provide<ScanManager>::lazy([client, directory = services.temporaryDirectory](tk::BuildContext&) {
          return ScanManager::create(client, directory);
        }),
        tk::Provide<ReviewSheetFoldersManager>::lazy([client, cache = _offlineCache](tk::BuildContext&) {
          return ReviewSheetFoldersManager::create(
              {.client = client, .offlineCache = cache, .folderBottomsheet = std::make_shared<NoFolderBottomsheet>()});
        }),
        tk::Provide<FeaturesVotesManager>::lazy(
            [client](tk::BuildContext&) { return std::make_shared<FeaturesVotesManager>(client); }),
        tk::Provide<ThemeManager>::lazy(
            [preferences](tk::BuildContext&) { return std::make_shared<ThemeManager>(preferences); }),
        tk::Provide<AuthManager>::value(_authManager),
        tk::Provide<NavigationRouter>::value(_navigation),
        tk::Provide<SheetRealtimeManager>::lazy([client](tk::BuildContext& c) {
          // Reads the sheets manager through the tree, which makes it if nobody has read it yet,
          // so realtime changes reach the same instance the screens show.
          return SheetRealtimeManager::create(c.readShared<ReviewSheetsManager>(), client);
        }),
        tk::Provide<PodcastManager>::lazy([client](tk::BuildContext&) { return PodcastManager::create(client); }),
        tk::Provide<LaunchSynchronization>::value(std::make_shared<LaunchDataSynchronization>()),
        // Not owned: the entry's locator outlives the view.
        tk::Provide<Locator>::value(std::shared_ptr<Locator>(std::shared_ptr<Locator>(), locator)),
        tk::Provide<platform::plugins::ImagePicker>::lazy([messenger = services.messenger](tk::BuildContext&) {
          return std::make_shared<platform::plugins::ChannelImagePicker>(messenger);
        }),
        tk::Provide<platform::plugins::PrintService>::lazy([messenger = services.messenger](tk::BuildContext&) {
          return std::make_shared<platform::plugins::ChannelPrintService>(messenger);
        }),
        tk::Provide<UrlSharer>::value(sharer),
        tk::Provide<SheetAttachmentsFileSharer>::value(sharer),
        tk::Provide<SheetFeedbackRepository>::lazy(
            [client](tk::BuildContext&) { return std::make_shared<SheetFeedbackRepository>(client); }),
        tk::Provide<SheetRegenerationRepository>::lazy(
            [client](tk::BuildContext&) { return std::make_shared<SheetRegenerationRepository>(client); }),
    };
    // Entered only when there is a client, so a reader finds no entry and not an entry holding
    // null.
    if (services.http) entries.push_back(tk::Provide<platform::HttpClient>::value(services.http));
    // An empty path means that no directory was given. The entry is then left out, and the export
    // services below choose the system's temporary directory for themselves.
    if (!services.temporaryDirectory.empty()) {
      entries.push_back(tk::Provide<AppTemporaryDirectory>::value(
          std::make_shared<AppTemporaryDirectory>(AppTemporaryDirectory{services.temporaryDirectory})));
    }
    entries.push_back(tk::Provide<SheetPdfExportBuilder>::lazy([](tk::BuildContext& c) {
      // The adapter shares ownership of the sheets manager, so an export builder still in use
      // keeps it alive.
      return std::make_shared<quorvel_app_detail::AppSheetPdfExportBuilder>(c.readShared<ReviewSheetsManager>());
    }));
    entries.push_back(tk::Provide<SheetPdfExportServices>::lazy(
        [http = services.http, messenger = services.messenger, directory = services.temporaryDirectory](tk::BuildContext& c) {
          // The binding may be absent. The export then gets no maths typesetter and an empty font
          // list, and the other services are still filled in.
          auto* binding = tk::WidgetsBinding::instanceOrNull();
          return std::make_shared<SheetPdfExportServices>(SheetPdfExportServices{
              .temporaryRoot = directory.empty() ? std::filesystem::temp_directory_path() : directory,
              .http = http,
              .print = c.readShared<platform::plugins::PrintService>(),
              .share = std::make_shared<platform::plugins::ChannelShareSheet>(messenger),
              .saveDialog = std::make_shared<platform::plugins::ChannelSaveDialog>(messenger),
              .typesetter = binding != nullptr ? binding->pipeline().maths() : nullptr,
              .fontFiles = quorvel_app_detail::appFontFiles(binding)});
        }));
    return entries;
  }

  // After the first frame; the start view's own chain runs beside it.
  tk::Future<void> onStartUp() {
    // Taken before the first wait: the frame callback's strong pointer is gone once this coroutine
    // suspends, so nothing here keeps the state alive meanwhile. The local copy of the app manager
    // does the same service for the object being awaited.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    AttUtil::instance().requestAtLaunch();
    auto app = _appManager;
    co_await app->onAppStart(_languageCode);
    // After this the local pointer keeps the state alive, so the members can be used again to the
    // end of the function. A view closed during the wait ends the chain before any listener is
    // added.
    auto self = std::static_pointer_cast<QuorvelAppState>(weak.lock());
    if (!self || !self->mounted()) co_return;

    // These two run side by side and are not awaited; if one fails, it leaves a console line and
    // neither the other nor the listeners below are held back.
    tk::spawn(inBackground(LocalNotifsManager::instance()->init(), "LocalNotifsManager.init"));
    tk::spawn(inBackground(_vorlix().handlePushes(), "VorlixManager.handlePushes"));

    // The listener reports only later changes, so one call by hand follows to send the profile
    // that may already have been loaded during the wait. The widget's pair below works the same
    // way.
    _vorlixListener = tk::ScopedListener(*_userManager, [this] { syncVorlixUser(); });
    if (mounted()) syncVorlixUser();
    _homeWidgetListener = tk::ScopedListener(*_userManager, [this] { syncHomeWidget(); });
    if (mounted()) syncHomeWidget();

    // The manager may be the process-wide one and keep this callback after the view is closed,
    // hence the weak hold. A token that arrives while there is no profile is not written by this
    // callback.
    _notifications().init([weak](const std::string& token) {
      auto state = std::static_pointer_cast<QuorvelAppState>(weak.lock());
      if (!state || !state->mounted() || !state->_userManager->userProfile()) return;
      // The coroutine takes the manager and the token as parameters and captures nothing.
      // Parameters are stored in the coroutine's own frame, while captures would live in the
      // lambda object, a temporary that is destroyed at the end of this statement, before the
      // update has finished.
      tk::spawn(inBackground(
          [](std::shared_ptr<UserManager> users, std::string fcmToken) -> tk::Future<void> {
            co_await users->updateUser({.fcmToken = std::move(fcmToken)});
          }(state->_userManager, token),
          "push token update"));
    });
  }

  // Passes the profile as it stands, also when there is none. It runs once at start-up and then at
  // each notification of the user manager; a change of language alone does not call it, so the new
  // code goes out with the next notification.
  void syncVorlixUser() {
    if (!mounted()) return;
    tk::spawn(_vorlix().updateUserAttributes(_languageCode, _userManager->userProfile()));
  }

  void syncHomeWidget() {
    if (!mounted()) return;
    _homeWidget().updateProfile(_userManager->userProfile(), _languageCode);
  }

  // The interface language of the locale in force.
  std::string _languageCode = "en";
  std::shared_ptr<OfflineLaunchCache> _offlineCache;
  std::shared_ptr<ABTestsManager> _abTests;
  std::shared_ptr<AppManager> _appManager;
  std::shared_ptr<UserRepository> _userRepository;
  std::shared_ptr<UserManager> _userManager;
  std::shared_ptr<DeepLinkManager> _deepLinkManager;
  std::shared_ptr<AuthManager> _authManager;
  std::shared_ptr<NavigationRouter> _navigation;
  std::unique_ptr<tk::AppLifecycleListener> _lifecycle;
  // The listeners come after the user manager they are attached to. Members are destroyed in
  // reverse order, so even without `dispose` they detach while that manager still exists.
  tk::ScopedListener _vorlixListener;
  tk::ScopedListener _homeWidgetListener;
};

}  // namespace

// Made as a shared object because the state takes weak pointers to itself for its callbacks.
std::shared_ptr<tk::StateBase> QuorvelApp::createState() const { return std::make_shared<QuorvelAppState>(); }

}  // namespace quorvel
