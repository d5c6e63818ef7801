/*
 * Shows the launch screen while it signs the user in, loads the profile and brings in the
 * secondary data, then sets the app state's onboarding and initialized flags. The chain starts
 * after the first frame and ends in one of three ways: a failed profile load leaves the flags
 * alone and shows a retry panel, no profile sets onboarding to false, and a loaded profile sets it
 * to true once the secondary sync has ended. A retry comes from the panel's button or from the
 * network's return, and both go through one guard, so two chains never run together.
 */
#include "app/lib/start_view.hpp"

#include <exception>
#include <utility>

#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/constants/custom_videos.hpp"
#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "app/lib/domains/shared/contracts/topics_fetcher.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/services/launch_data_synchronization.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/containers/base_container_screen.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/video_player.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace {

constexpr double kStartLogoSize = 124;
constexpr double kStartLogoRadius = 28;
constexpr double kStartBrandingWidth = 140;
// The retry panel sits at 120 from the bottom, which leaves 120 - 48 = 72 for the height of the
// branding image before the two overlap.
constexpr double kStartBrandingBottom = 48;

// Ends a load whose failure must not hold the launch back.
tk::Future<void> settleStartViewLoad(tk::Future<void> load, const char* what) {
  // Only exceptions derived from `std::exception` end here as a console line; others still reach
  // whoever awaits the result.
  try {
    co_await load;
  } catch (const std::exception& e) {
    tk::Log::console("{} failed: {}", what, e.what());
  }
}

class StartViewState final : public tk::State<StartView> {
 protected:
  void initState() override {
    context().binding().addPostFrameCallback([weak = weak_from_this()](tk::Duration) {
      auto self = std::static_pointer_cast<StartViewState>(weak.lock());
      if (!self || !self->mounted()) return;
      // Listening starts before the load, so a network that returns while the first attempt is
      // running is already tracked.
      self->listenForNetwork();
      self->startInitData();
    });
  }

  // The listener captures this state by raw pointer and must be gone before the state is.
  void dispose() override { _connectivityListener.reset(); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    tk::WidgetList layers{tk::Center(logo())};
    // Present from a failed load until a run ends well. It stays during a retry, with its button
    // in the loading state.
    if (_loadFailed) layers.push_back(tk::Positioned({.left = 24, .right = 24, .bottom = 120}, retryPanel(context)));
    layers.push_back(tk::Positioned(
        {.left = 0, .right = 0, .bottom = kStartBrandingBottom},
        tk::Center(tk::Image::asset(CustomImages::splashScreenBrandingLogo(), {.width = kStartBrandingWidth}))));
    return BaseContainerScreen({.child = tk::SizedBox::expand(tk::Stack(std::move(layers))),
                                .backgroundColor = CustomTokens::layoutDeep(context),
                                .showGrid = true,
                                .resizeForKeyboard = false,
                                .ignoreTopSafeArea = true,
                                .ignoreBottomSafeArea = true});
  }

 private:
  // The animated logo, looping and mixed with other apps' audio; nothing
  // shows in its square until the first frame is decoded, then it plays.
  tk::WidgetPtr logo() {
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    return tk::ClipRRect(
        tk::BorderRadius::circular(kStartLogoRadius),
        tk::SizedBox({.width = kStartLogoSize, .height = kStartLogoSize},
                     tk::VideoPlayer({.asset = CustomVideos::logoAnimated(),
                                      .looping = true,
                                      .mixWithOthers = true,
                                      .playing = _logoReady,
                                      .onInitialized =
                                          [weak] {
                                            // Decoding may finish after the view is closed, so the
                                            // callback holds the state weakly.
                                            auto self = std::static_pointer_cast<StartViewState>(weak.lock());
                                            if (self && self->mounted()) self->setState([&] { self->_logoReady = true; });
                                          }})));
  }

  tk::WidgetPtr retryPanel(tk::BuildContext& context) {
    const tk::Color text = CustomTokens::textNormal(context);
    return tk::Column(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
        {
            tk::Text(tk::tr(context, "start_view_load_failed"),
                     CustomTextStyles::body({.color = text, .fontSize = BodyFontSizeHelper::M_regular}),
                     {.textAlign = tk::TextAlign::center}),
            tk::SizedBox({.height = 16}),
            ClassicButton({.text = "start_view_retry", .isLoading = _running, .onPressed = [this] { retry(); }}),
        });
  }

  // A failed load is tried again when the network comes back.
  void listenForNetwork() {
    // Without a connectivity object there is no automatic retry and the button remains the only
    // way. The shared pointer is kept in a member so that the object lives as long as the listener
    // on it.
    _connectivity = context().maybeReadShared<ConnectivityStatus>();
    if (!_connectivity) return;
    _wasOffline = _connectivity->isOffline();
    _connectivityListener = tk::ScopedListener(_connectivity->changes(), [this] {
      const bool offline = _connectivity->isOffline();
      // True only on the step from offline to online. Offline then online gives true and false, so
      // `back` is true; a further online event finds `_wasOffline` false and does not retry again.
      const bool back = _wasOffline && !offline;
      _wasOffline = offline;
      if (back && mounted() && _loadFailed) retry();
    });
  }

  void retry() {
    // The button and the network can both ask at nearly the same time; the second request is
    // dropped while a run is under way.
    if (_running) return;
    startInitData();
  }

  void startInitData() {
    // Set before the redraw, so the panel's button shows as loading at once. The first run has no
    // panel on screen and needs no redraw.
    _running = true;
    if (_loadFailed) setState();
    tk::spawn(initData());
  }

  void finishRun(bool failed) {
    // Both flags change in one update, so no build sees a finished run with the previous result.
    setState([&] {
      _running = false;
      _loadFailed = failed;
    });
  }

  // The launch chain. Only a weak hold on the view: once it is closed, the
  // remaining steps are skipped.
  tk::Future<void> initData() {
    const WidgetViewContext shown(*this);
    auto& context = this->context();
    // The managers are read before the first wait, while the view is surely mounted. The shared
    // pointers then keep them alive even if the view closes during a wait.
    auto users = context.readShared<UserManager>();
    auto auth = context.readShared<AuthManager>();
    auto app = context.readShared<AppManager>();
    auto topics = context.maybeReadShared<TopicsFetcher>();
    // The community subsystem's sheets and creator-packs managers are read
    // here once they exist, so that they are made before the first query.

    co_await auth->initAuth();
    // Needs the sign-in step above to have ended, since the profile load is given the auth
    // manager.
    const auto load = co_await users->initUserProfileResult(auth);
    if (!shown.mounted()) co_return;

    if (load.kind == UserManager::ProfileLoad::Kind::failed) {
      // A returning user whose profile is out of reach: onboarding would make
      // them a second profile, so everything stays as stored until a retry.
      tk::Log::console("Launch: the profile could not be loaded; waiting for a retry");
      finishRun(true);
      co_return;
    }

    // Without a fetcher this wraps a future that is already complete, so both paths below can
    // await it alike. It is awaited last, so slow topics do not delay the flags.
    auto topicsLoad = settleStartViewLoad(topics ? topics->fetchTopics() : tk::Future<void>::value(), "fetchTopics");

    if (load.kind == UserManager::ProfileLoad::Kind::noProfile) {
      // The onboarding flag is set before the initialized one, so whoever reacts to the second
      // already finds the first decided. The other path keeps the same order.
      app->setOnboarding(false);
      app->setInitialized(true);
      finishRun(false);
      co_await topicsLoad;
      co_return;
    }

    try {
      co_await _sync.syncLoggedInUserSecondaryData(shown, users->needsRefreshWhenOnline());
    } catch (const std::exception& e) {
      // The loads report their own failures; what they throw must not stall the launch.
      tk::Log::console("Launch: secondary data sync failed: {}", e.what());
    }
    // The sync may have outlasted the view; a closed one must not change the app's flags.
    if (!shown.mounted()) co_return;
    app->setOnboarding(true);
    app->setInitialized(true);
    finishRun(false);
    co_await topicsLoad;
  }

  LaunchDataSynchronization _sync;
  bool _logoReady = false;
  bool _loadFailed = false;
  bool _running = false;
  std::shared_ptr<ConnectivityStatus> _connectivity;
  bool _wasOffline = false;
  tk::ScopedListener _connectivityListener;
};

}  // namespace

std::shared_ptr<tk::StateBase> StartView::createState() const { return std::make_shared<StartViewState>(); }

}  // namespace quorvel
