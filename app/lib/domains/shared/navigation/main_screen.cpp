/*
 * Frames the current page with an offline banner above and a four-tab bar below, and refreshes
 * user data when the app resumes or the connection returns. The router's location is the source of
 * truth for the selected tab: a tap only asks the router to navigate, and the router's listener
 * then updates the state. Connectivity is probed after the first frame, and changes are listened
 * to from then on. A pending full refresh takes precedence over the rate-limited sync on resume.
 * Asynchronous steps keep the state object alive and check that it is still mounted after waiting.
 */
#include "app/lib/domains/shared/navigation/main_screen.hpp"

#include <optional>
#include <utility>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "app/lib/domains/shared/contracts/focus_session_status.hpp"
#include "app/lib/domains/shared/contracts/launch_synchronization.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/services/time_tracker_service.hpp"
#include "app/lib/domains/shared/ui/components/containers/offline_mode_banner.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/ui/widget_view_context.hpp"
#include "app/lib/domains/shared/utils/date_string_formatter.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

// Named so that no other source of a unity batch meets these names.
namespace tab_shell {
namespace {

// Positions in both tabItems() and MainScreen::tabs(); reordering the tabs means changing these as
// well.
constexpr int kFocusTab = 1;
constexpr int kProfileTab = 3;
constexpr double kIconSize = 24;
constexpr double kAvatarSize = 20;
constexpr double kBarRadius = 24;
constexpr double kBarBorderWidth = 1.5;

// One bar entry. The icons are function pointers, called when the item is built. The profile entry
// has null for both, so they must not be called for it.
struct TabItem {
  std::string_view labelKey;
  const std::string& (*icon)();
  const std::string& (*selectedIcon)();
};

// Same order as MainScreen::tabs().
const std::array<TabItem, 4>& tabItems() {
  static const std::array<TabItem, 4> items{{
      {"main_screen_bottom_bar_my_sheets", &CustomImages::iconFolder, &CustomImages::iconFolderFilled},
      {"main_screen_bottom_bar_focus", &CustomImages::iconClock, &CustomImages::iconClock},
      {"main_screen_bottom_bar_coach", &CustomImages::iconChat, &CustomImages::iconChatFill},
      {"main_screen_bottom_bar_profile", nullptr, nullptr},
  }};
  return items;
}

// The bar's colours for the current tab.
struct BarLook {
  tk::Color background;
  tk::Color border;
  tk::Color selected;
  tk::Color unselected;
};

// Chooses colours by tab: focus gets white overlays, the first tab a translucent bar, and the
// others the theme's own surface colours.
BarLook barLook(tk::BuildContext& context, int index, bool focusRunning) {
  // Detects the dark theme by asking which of two colours the theme picks: black for light, white
  // for dark.
  const bool dark = CustomTokens::getColorFromThemeMode(tk::colors::black, tk::colors::white, context) == tk::colors::white;
  const tk::Color icon = CustomTokens::iconNormal(context);
  const tk::Color unselected = icon.withOpacity(dark ? 0.48 : 0.24);
  if (index == kFocusTab) {
    // The focus page's own dark background shows through.
    if (focusRunning || dark) {
      return {tk::colors::white.withOpacity(0.08), tk::colors::white.withOpacity(0.16), tk::colors::white,
              tk::colors::white.withOpacity(0.24)};
    }
    return {tk::colors::white.withOpacity(0.32), tk::colors::white.withOpacity(0.40), icon, unselected};
  }
  if (index == 0) {
    return {tk::colors::white.withAlpha(41), CustomTokens::borderLow(context).withAlpha(100), icon, unselected};
  }
  return {CustomTokens::layoutNormal(context), CustomTokens::borderLow(context), icon, unselected};
}

// The profile item: the first name's letter in a light circle, dimmed as the
// item's colour is; built again only when the first name changes.
tk::WidgetPtr profileAvatar(tk::Color color) {
  return tk::Builder([color](tk::BuildContext& context) {
    // Selecting inside this Builder ties the rebuild to the avatar rather than to the whole bar.
    // Without a profile the name is empty and the letter becomes "?".
    const std::string letter = MainScreen::avatarLetter(context.select<UserManager>([](UserManager& users) {
      return users.userProfile() ? users.userProfile()->firstName() : std::string();
    }));
    return tk::WidgetPtr(tk::Opacity(
        color.opacity(),
        tk::Box({.width = kAvatarSize,
                 .height = kAvatarSize,
                 .color = CustomTokens::layoutSurfaceWhiteUnaffected(context),
                 .shape = tk::BoxShape::circle,
                 .alignment = tk::Alignment::center()},
                tk::Text(letter,
                         CustomTextStyles::body({.color = CustomTokens::textNormalUnaffected(context),
                                                 .fontSize = BodyFontSizeHelper::XS_bold,
                                                 .lineHeight = 1.0}),
                         {.maxLines = 1}))));
  });
}

// Holds the selected location, the time tracker and the refresh bookkeeping for as long as the
// screen exists. What initState and the later steps register is released in dispose.
class MainScreenState final : public tk::State<MainScreen>, public tk::WidgetsBindingObserver {
 protected:
  void initState() override {
    _currentLocation = widget().location();
    _timeTracker = std::make_unique<TimeTrackerService>(context().readShared<UserManager>(), context().binding());
    _timeTracker->initialize();
    // Kept as a pointer so that dispose can unregister without going through the context.
    _binding = &context().binding();
    _binding->addObserver(*this);
    // Weak, so the pending callback does not prolong the screen's life. If the screen is gone by
    // the first frame, nothing runs.
    std::weak_ptr<MainScreenState> weak = retain(this);
    context().binding().addPostFrameCallback([weak](tk::Duration) {
      if (auto self = weak.lock(); self && self->mounted()) tk::spawn(self->_afterFirstFrame());
    });
  }

  void didChangeDependencies() override {
    // This hook can run many times; a non-zero id means the listener is already registered, which
    // prevents a second one.
    if (_routerListener != 0) return;
    tk::Router* router = tk::Router::maybeOf(context());
    if (router == nullptr) return;
    // The router is held weakly, since the screen does not own it and may outlive it.
    _router = router->weak_from_this();
    // A router that already has a location overrides the one the widget was created with.
    if (!router->location().empty()) _currentLocation = router->location();
    _routerListener = router->addListener([this] { _onRouterChanged(); });
  }

  void didUpdateWidget(const MainScreen& oldWidget) override {
    // Only a changed widget location is taken over. A rebuild with the same one must not undo a
    // location received from the router meanwhile.
    if (widget().location() != oldWidget.location()) _currentLocation = widget().location();
  }

  // Detaches every source of callbacks before stopping the tracker. _router is set together with
  // the listener, so if it still locks, the id is one that was registered there.
  void dispose() override {
    if (_binding != nullptr) _binding->removeObserver(*this);
    _binding = nullptr;
    _connectivityListener.reset();
    // The router may go first (an app torn down from the top).
    if (auto router = _router.lock()) router->removeListener(_routerListener);
    if (_timeTracker) _timeTracker->disposeService();
  }

  void didChangeAppLifecycleState(tk::AppLifecycleState state) override {
    if (state == tk::AppLifecycleState::resumed) tk::spawn(_onAppResumedProbingConnectivity());
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const bool showBar = context.select<AppManager>([](AppManager& app) { return app.isShowingBottomBar(); });
    // The focus status is optional in the context, so its presence is checked before subscribing
    // to it with select.
    const bool focusRunning = context.maybeRead<FocusSessionStatus>() != nullptr &&
                              context.select<FocusSessionStatus>([](FocusSessionStatus& f) { return f.isRunning(); });
    // Two fixed slots, so the page keeps its place (and state) when the banner comes and goes.
    tk::WidgetPtr body = tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                                    {_offlineBanner(context), tk::Expanded(widget().child())});
    return tk::Scaffold({.extendBody = true, .bottomNavigationBar = showBar ? _bottomBar(context, focusRunning) : nullptr},
                        std::move(body));
  }

 private:
  // Derived from the location on each call, so index and location cannot disagree.
  int _currentIndex() const { return MainScreen::locationToTabIndex(_currentLocation); }

  void _onRouterChanged() {
    auto router = _router.lock();
    if (!mounted() || !router) return;
    const std::string location = router->location();
    // Skips the rebuild when the router reports nothing new.
    if (location.empty() || location == _currentLocation) return;
    setState([&] { _currentLocation = location; });
  }

  tk::WidgetPtr _offlineBanner(tk::BuildContext& context) {
    // May be null. The closure below shares ownership, so the status lives as long as the banner
    // builder.
    auto connectivity = context.maybeReadShared<ConnectivityStatus>();
    auto banner = [connectivity](tk::BuildContext& c) -> tk::WidgetPtr {
      // Uses the builder's own context, so a change of this flag rebuilds the banner and not the
      // whole screen.
      const bool pendingResync =
          c.select<UserManager>([](UserManager& users) { return users.needsRefreshWhenOnline(); });
      const bool offline = connectivity && connectivity->isOffline();
      // Being offline wins over a pending resync; with neither, an empty box still fills the slot.
      if (!offline && !pendingResync) return tk::SizedBox({});
      return tk::SafeArea({.bottom = false}, OfflineModeBanner(offline ? OfflineBannerMode::radioOffline
                                                                       : OfflineBannerMode::pendingResync));
    };
    // Without a connectivity status there is nothing to listen to, and only the pending-resync
    // banner can appear.
    if (!connectivity) return tk::Builder(banner);
    return tk::ListenableBuilder(connectivity->changes(), banner);
  }

  tk::WidgetPtr _bottomBar(tk::BuildContext& context, bool focusRunning) {
    const int current = _currentIndex();
    const BarLook look = barLook(context, current, focusRunning);
    tk::WidgetList items;
    for (int index = 0; index < static_cast<int>(tabItems().size()); ++index) {
      items.push_back(tk::Expanded(_barItem(context, index, index == current, look)));
    }
    return tk::Box({.color = look.background,
                    .border = tk::Border{.top = tk::BorderSide{look.border, kBarBorderWidth}},
                    .borderRadius = tk::BorderRadius::only(tk::Radius::circular(kBarRadius),
                                                           tk::Radius::circular(kBarRadius)),
                    .clip = tk::ClipBehavior::antiAlias},
                   tk::SafeArea({.top = false},
                                tk::Padding(tk::EdgeInsets{0, 8, 0, 8}, tk::Row(std::move(items)))));
  }

  tk::WidgetPtr _barItem(tk::BuildContext& context, int index, bool selected, const BarLook& look) {
    const TabItem& item = tabItems()[static_cast<std::size_t>(index)];
    const tk::Color color = selected ? look.selected : look.unselected;
    // The profile tab is tested first because its icon functions are null.
    tk::WidgetPtr icon = index == kProfileTab
                             ? profileAvatar(color)
                             : tk::WidgetPtr(tk::SvgPicture::asset(selected ? item.selectedIcon() : item.icon(),
                                                                   {.width = kIconSize, .height = kIconSize, .color = color}));
    tk::WidgetPtr label =
        tk::Text(tk::tr(context, std::string(item.labelKey)),
                 CustomTextStyles::body({.color = color, .fontSize = BodyFontSizeHelper::S_semi_bold}),
                 {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis});
    // Opaque hit testing makes the gap between icon and label react to taps too.
    return tk::GestureDetector(
        {.onTap = [this, index] { _onItemTapped(index); }, .behavior = tk::HitTestBehavior::opaque},
        tk::Column({.mainAxisSize = tk::MainAxisSize::min, .spacing = 4},
                   {tk::SizedBox({.width = kIconSize, .height = kIconSize}, tk::Center(std::move(icon))),
                    std::move(label)}));
  }

  // Every tap gives haptic feedback, but navigation happens only for another tab. The selection is
  // not set here; it follows when the router reports the new location.
  void _onItemTapped(int index) {
    tk::HapticFeedback::lightImpact();
    auto router = _router.lock();
    if (index == _currentIndex() || !router) return;
    router->go(std::string(MainScreen::tabs()[static_cast<std::size_t>(index)]));
  }

  tk::Future<void> _afterFirstFrame() {
    // Keeps the state alive across the wait below; the mounted check afterwards is still needed,
    // because an object kept alive may already be disposed.
    auto self = retain(this);
    auto connectivity = context().maybeReadShared<ConnectivityStatus>();
    if (!connectivity) co_return;
    co_await connectivity->probeConnectivity();
    if (!mounted()) co_return;
    _connectivity = connectivity;
    // The baseline is taken after the probe and before listening, so the first notification is
    // compared with a real state.
    _lastOffline = connectivity->isOffline();
    _connectivityListener = tk::ScopedListener(connectivity->changes(), [this] { _onConnectivityChanged(); });
    // A refresh owed from earlier starts right away if online. If offline, it waits for the change
    // that _onConnectivityChanged detects.
    if (context().read<UserManager>().needsRefreshWhenOnline() && !connectivity->isOffline()) {
      _refreshDataAfterReconnect();
    }
  }

  // Probes first, then does at most one kind of sync: the full refresh if one is owed, otherwise
  // the secondary data, limited by an interval.
  tk::Future<void> _onAppResumedProbingConnectivity() {
    auto self = retain(this);
    auto connectivity = _connectivity;
    // _connectivity is set only once the first probe has finished, so an earlier resume looks the
    // status up itself.
    if (!connectivity && mounted()) connectivity = context().maybeReadShared<ConnectivityStatus>();
    if (!connectivity || !mounted()) co_return;
    co_await connectivity->probeConnectivity();
    if (!mounted() || connectivity->isOffline()) co_return;
    const auto& users = context().read<UserManager>();
    // Without a profile there is no user to synchronize.
    if (!users.userProfile()) co_return;
    if (users.needsRefreshWhenOnline()) {
      _refreshDataAfterReconnect();
      co_return;
    }
    // Monotonic time, so adjusting the device clock cannot shorten or stretch the interval.
    const auto now = tk::EventLoop::current().clock().monotonic();
    if (_lastResumeSync && now - *_lastResumeSync < MainScreen::kResumeSyncInterval) co_return;
    // Set before the sync starts, so a resume shortly after is skipped even if this sync is still
    // running or has failed.
    _lastResumeSync = now;
    if (auto sync = context().maybeReadShared<LaunchSynchronization>()) {
      tk::spawn(sync->syncLoggedInUserSecondaryData(WidgetViewContext(*this), false));
    }
  }

  // Reacts to the step from offline to online only. Repeated notifications of the same state, such
  // as online then online, start nothing.
  void _onConnectivityChanged() {
    if (!mounted() || !_connectivity) return;
    const bool offline = _connectivity->isOffline();
    if (!offline && _lastOffline) _refreshDataAfterReconnect();
    _lastOffline = offline;
  }

  void _refreshDataAfterReconnect() {
    // One refresh at a time: a request arriving during a running refresh is dropped, not queued.
    if (!mounted() || _refreshing) return;
    auto sync = context().maybeReadShared<LaunchSynchronization>();
    if (!sync) return;
    tk::spawn(_runReconnectRefresh(std::move(sync)));
  }

  tk::Future<void> _runReconnectRefresh(std::shared_ptr<LaunchSynchronization> sync) {
    // Declared before the guard below, so it is destroyed after it. The guard writes to a member
    // of this object and needs it alive until then.
    auto self = retain(this);
    _refreshing = true;
    // Cleared however the refresh ends; a failure still reaches the loop's error handler.
    struct ClearMark {
      bool& refreshing;
      ~ClearMark() { refreshing = false; }
    } clear{_refreshing};
    co_await sync->syncFullLaunchForLoggedInUserIfPossible(WidgetViewContext(*this));
  }

  std::string _currentLocation;
  std::unique_ptr<TimeTrackerService> _timeTracker;
  std::weak_ptr<tk::Router> _router;
  tk::ChangeNotifier::ListenerId _routerListener = 0;
  std::shared_ptr<ConnectivityStatus> _connectivity;
  tk::ScopedListener _connectivityListener;
  bool _lastOffline = false;
  bool _refreshing = false;
  std::optional<tk::Clock::Monotonic> _lastResumeSync;
  tk::WidgetsBinding* _binding = nullptr;  // while observing the lifecycle
};

}  // namespace
}  // namespace tab_shell

std::shared_ptr<tk::StateBase> MainScreen::createState() const {
  return std::make_shared<tab_shell::MainScreenState>();
}

const std::array<std::string_view, 4>& MainScreen::tabs() {
  // The order defines the tab indexes used across the bar.
  static constexpr std::array<std::string_view, 4> paths{"/sheets", "/focus", "/coach", "/profile"};
  return paths;
}

// Matches by prefix, so "/focus/session" belongs to tab 1. A location under none of the paths
// selects tab 0.
int MainScreen::locationToTabIndex(std::string_view location) {
  const auto& paths = tabs();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (location.starts_with(paths[i])) return static_cast<int>(i);
  }
  return 0;
}

std::string MainScreen::avatarLetter(std::string_view firstName) {
  // Trimming first makes a name of blanks count as empty and keeps a leading space from becoming
  // the letter.
  const std::string trimmed = StringUtil::trim(firstName);
  if (trimmed.empty()) return "?";
  // One user-perceived character: an accented letter with its marks, a whole emoji sequence.
  return DateStringFormatter::capitalize(tk::takeCharacters(trimmed, 1));
}

}  // namespace quorvel
