/*
 * Builds the app's router: the table of pages, the wrappers around them and the redirect that may
 * answer a navigation with another path. A NavigationRouter keeps its managers in one shared
 * state, and the route closures hold that state or copies of its pointers instead of the router
 * object. A navigation goes through globalRedirect, which weighs maintenance, version, start,
 * onboarding and the account's role in that order; a page builder then checks the extras it was
 * given and makes the page. Tab pages are also wrapped by ShellFrame, which follows the user's
 * role by itself. The links for web sign-in, web-to-app and shared sheets have no page: they do
 * their work in a redirect, then name the path to go to.
 */
#include "app/lib/domains/shared/navigation/navigation_router.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_feedback/sheet_feedback_details_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_view.hpp"
#include "app/lib/domains/main/modules/error/error_view.hpp"
#include "app/lib/domains/main/modules/maintenance/maintenance_view.hpp"
#include "app/lib/domains/main/modules/version/force_update_screen.hpp"
#include "app/lib/domains/shared/contracts/onboarding_auth_screens.hpp"
#include "app/lib/domains/shared/enums/folder_creation_origin.hpp"
#include "app/lib/domains/shared/enums/review_sheet_quiz_type.hpp"
#include "app/lib/domains/shared/enums/subject_type.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/navigation/main_screen.hpp"
#include "app/lib/domains/shared/models/memo_card.hpp"
#include "app/lib/domains/shared/models/memo_card_group.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/lib/domains/shared/models/review_sheet_quiz.hpp"
#include "app/lib/domains/shared/navigation/pending_invite_code_preference.hpp"
#include "app/lib/domains/shared/navigation/pending_route_extras.hpp"
#include "app/lib/domains/shared/navigation/placeholder_view.hpp"
#include "app/lib/domains/shared/navigation/product_analytics_screen_observer.hpp"
#include "app/lib/domains/shared/navigation/vorlix_screen_observer.hpp"
#include "app/lib/domains/shared/utils/shared_preferences_util.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "app/lib/domains/shared/utils/version_util.hpp"
#include "app/lib/start_view.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

// Held through a shared_ptr by the router and by the closures of its route table, so a redirect
// that is still waiting keeps the managers it uses alive.
struct NavigationRouter::Shared {
  Dependencies deps;
  std::shared_ptr<PendingInviteCodeStore> pendingInvites;

  // Reads the profile anew at each call. Without a user manager or a loaded profile the answer is
  // false, so an account is handled as a student's until its profile is there.
  [[nodiscard]] bool isParentAccount() const {
    if (!deps.userManager) return false;
    const auto& profile = deps.userManager->userProfile();
    return profile && profile->accountRole() == AccountRole::parent;
  }
};

// Named, not anonymous: unity batches put other files' helpers beside these.
namespace navigation_table {

using Answer = std::optional<std::string>;
using Reads = std::function<void(const tk::RouterState&)>;

// Compared as a whole path in globalRedirect: a parent who opens it gets "/parent/settings" in its
// place, while the pages below it stay shared by both roles.
constexpr std::string_view kStudentSettings = "/profile/settings";

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The slash at the end of "/profile/settings/" matters: "/profile/settings/settingsEmail" passes,
// "/profile/settings" does not and needs its own rule in globalRedirect.
bool isAllowedForParent(std::string_view path) {
  return startsWith(path, "/parent") || startsWith(path, "/profile/settings/");
}

// The six letters or digits of "/family/<code>", or none.
std::optional<std::string> familyInviteCode(std::string_view path) {
  // The prefix has 8 characters, so only a path of exactly 14 goes on: "/family/AB12cd" gives
  // "AB12cd", while "/family" and "/family/AB12cd/" give none.
  constexpr std::string_view prefix = "/family/";
  if (!startsWith(path, prefix) || path.size() != prefix.size() + 6) return std::nullopt;
  auto code = path.substr(prefix.size());
  // Plain ASCII ranges, so the answer does not depend on the locale and a percent sign or an
  // accented letter refuses the code. The letters' case is kept as it came.
  for (char c : code) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return std::nullopt;
  }
  return std::string(code);
}

// The web sign-in's password: Base64 of UTF-8 text. A query turns an
// unencoded "+" into a space, which Base64 never holds: it is put back.
std::optional<std::string> decodePassword(std::string pseudo) {
  // Has to run before decoding. The text "~~~" is "fn5+" in Base64 and arrives as "fn5 "; putting
  // the plus back makes it decodable again.
  std::replace(pseudo.begin(), pseudo.end(), ' ', '+');
  auto bytes = tk::base64Decode(pseudo);
  // Bytes that toValidUtf8 would change are refused, so a sign-in is not tried with a password
  // that differs from the one sent.
  if (!bytes || StringUtil::toValidUtf8(*bytes) != *bytes) return std::nullopt;
  return bytes;
}

// Takes the text only when all of it is one number that fits 64 bits: "42" gives 42 and "-5" gives
// -5, but "42a", " 42", "+42" and a number too large give none.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  // from_chars stops at the first character it cannot use and still reports success, so "42a"
  // yields 42 with ptr at the "a"; comparing ptr with end is what refuses it.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Wraps the tab pages in the tab shell, except for a parent account; it is
// built again only when that answer changes, not at every profile change.
class ShellFrame final : public tk::StatefulWidget {
 public:
  // The role comes as a function, not as a value, so that the state can ask again each time the
  // user manager notifies.
  ShellFrame(std::shared_ptr<UserManager> users, std::function<bool()> isParent, std::string location,
             tk::WidgetPtr child)
      : _users(std::move(users)),
        _isParent(std::move(isParent)),
        _location(std::move(location)),
        _child(std::move(child)) {}
  std::shared_ptr<tk::StateBase> createState() const override;

  const std::shared_ptr<UserManager>& users() const noexcept { return _users; }
  bool isParent() const { return _isParent(); }
  const std::string& location() const noexcept { return _location; }
  const tk::WidgetPtr& child() const noexcept { return _child; }

 private:
  std::shared_ptr<UserManager> _users;
  std::function<bool()> _isParent;
  std::string _location;
  tk::WidgetPtr _child;
};

// Keeps the last known role and compares it at each notification of the user manager. Only a
// different answer calls setState, so edits to a profile that leave the role alone do not rebuild
// the shell and the page in it.
class ShellFrameState final : public tk::State<ShellFrame> {
 protected:
  void initState() override {
    _parent = widget().isParent();
    if (!widget().users()) return;
    // The listener holds the state weakly, so the user manager does not keep a removed shell
    // alive. The raw `this` beside it is used only after lock() has succeeded.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    _listener = widget().users()->addListener([weak, this] {
      auto self = weak.lock();
      if (!self || !mounted()) return;
      const bool parent = widget().isParent();
      if (parent == _parent) return;
      // Stored before setState, because build reads _parent and does not ask for the role itself.
      _parent = parent;
      setState();
    });
  }
  // Removes the listener from the manager the widget holds now, which has to be the one initState
  // registered with. That holds here because the shell route's builder hands the same captured
  // manager to each ShellFrame.
  void dispose() override {
    if (widget().users()) widget().users()->removeListener(_listener);
  }
  // A parent account gets the page bare, without the tab bar or anything else MainScreen does
  // around it. A student's page is wrapped with the current location, from which the tab is worked
  // out.
  tk::WidgetPtr build(tk::BuildContext& /*context*/) override {
    return _parent ? widget().child() : tk::WidgetPtr(MainScreen(widget().location(), widget().child()));
  }

 private:
  bool _parent = false;
  // Stays 0 when there is no user manager; dispose then skips the removal, so the 0 is not passed
  // on as a listener.
  std::uint64_t _listener = 0;
};

// Defined out of the class because ShellFrameState is itself declared in terms of ShellFrame and
// is complete only from here on.
std::shared_ptr<tk::StateBase> ShellFrame::createState() const { return std::make_shared<ShellFrameState>(); }

tk::WidgetPtr placeholder(const std::string& screen) { return tk::WidgetPtr(PlaceholderView(screen)); }

// A page above the tab shell (or on the root navigator at the top level),
// named after its route name, else its path pattern. `reads` takes the
// route's extras before the page is built: a wrong one ends on the error page.
tk::PathRoute page(std::string path, std::string name, std::string screen, Reads reads = {},
                   std::vector<tk::RouteNode> routes = {}) {
  tk::PathRoute route;
  // Has to come before the two moves below, which empty `path` and `name`. The page "folder" has
  // no route name and is called "folder"; "sheetCreation" is called "sheetsSheetCreation".
  route.pageName = name.empty() ? path : name;
  route.path = std::move(path);
  route.name = std::move(name);
  route.builder = [screen = std::move(screen), reads = std::move(reads)](tk::BuildContext&,
                                                                         const tk::RouterState& state) {
    // Most pages pass no reads, and calling an empty std::function would throw, hence the test.
    if (reads) reads(state);
    return placeholder(screen);
  };
  route.onRootNavigator = true;
  route.routes = std::move(routes);
  return route;
}

// A sheet page, with the app's preferences beside the app's providers.
tk::PathRoute sheetPage(std::string path, std::string name, std::string screen, std::function<tk::WidgetPtr()> make,
                        std::vector<tk::RouteNode> routes = {}) {
  // page() supplies the names, the root navigator and the child routes; only the builder is
  // replaced below.
  auto route = page(std::move(path), std::move(name), std::move(screen), {}, std::move(routes));
  route.builder = [make = std::move(make)](tk::BuildContext&, const tk::RouterState&) {
    std::vector<tk::ProviderEntry> entries;
    // Asked each time the page is built, not when the table is made, so preferences that become
    // ready later are still picked up. Until then the page is built with no entry of its own in
    // the scope.
    if (SharedPreferencesUtil::isInitialized()) {
      entries.push_back(tk::Provide<tk::PreferencesStore>::value(SharedPreferencesUtil::instance()));
    }
    return tk::WidgetPtr(tk::ProviderScope(std::move(entries), make()));
  };
  return route;
}

// A tab root: on the shell's navigator, unnamed, without transition.
tk::PathRoute tab(std::string path, std::string screen, std::vector<tk::RouteNode> routes) {
  // Leaves onRootNavigator unset, unlike page(): a tab root has to stay inside the shell's
  // navigator so that the bar remains around it, while its child pages cover the bar.
  tk::PathRoute route;
  route.path = std::move(path);
  route.builder = [screen = std::move(screen)](tk::BuildContext&, const tk::RouterState&) {
    return placeholder(screen);
  };
  route.noTransition = true;
  route.pageName = "";
  route.routes = std::move(routes);
  return route;
}

// A top-level page of a screen that exists, reading nothing.
tk::PathRoute screen(std::string path, std::function<tk::WidgetPtr()> make) {
  tk::PathRoute route;
  // Copied before the next line moves `path` away.
  route.pageName = path;
  route.path = std::move(path);
  route.builder = [make = std::move(make)](tk::BuildContext&, const tk::RouterState&) { return make(); };
  route.onRootNavigator = true;
  return route;
}

// Such a route has no builder, so its redirect has to answer with a path in every case; the four
// uses below do, also when their own work fails with a logged error.
tk::PathRoute redirectOnly(std::string path, tk::RedirectFn redirect) {
  tk::PathRoute route;
  route.path = std::move(path);
  route.redirect = std::move(redirect);
  return route;
}

template <class T>
Reads extra() {
  // The value is read and dropped. The call stands for its check alone: it runs in the page's
  // builder, ahead of the widget.
  return [](const tk::RouterState& s) { s.extraAs<T>(); };
}

template <class T>
void field(const tk::RouterState& s, std::string_view key) {
  // The same check for one entry of an extra that carries several values by key. A page that needs
  // more than one calls it once for each.
  s.extraField<T>(key);
}

// Shared by the two pages that run a quiz, which both need the sheet and the quiz. The quiz
// feedback page reads the same keys but accepts their absence.
Reads sheetAndQuiz() {
  return [](const tk::RouterState& s) {
    field<ReviewSheet>(s, "sheet");
    field<ReviewSheetQuiz>(s, "quiz");
  };
}

// Takes the manager and the state by value, so the coroutine's frame owns them whatever happens to
// the caller's. "/share/42" stores 42 for a later fetch; "/share/abc" stores nothing. Both end on
// "/sheets".
tk::Future<Answer> shareRedirect(std::shared_ptr<AppManager> app, tk::RouterState state) {
  auto id = wholeNumber(state.param("id"));
  if (id) {
    app->setSheetReceivedToFetchId(*id);
  } else {
    tk::Log::console("[NavigationRouter] shared sheet id is not a whole number");
  }
  co_return std::string("/sheets");
}

// Clearing the onboarded flag is what leads to sign-up: once the app is initialized,
// globalRedirect turns "/start" into "/onboarding", where the screens have already been told to
// show authentication.
tk::Future<Answer> webToAppRedirect(std::shared_ptr<AppManager> app, std::shared_ptr<OnboardingAuthScreens> onboarding) {
  if (onboarding) onboarding->updateIsOnAuth(true);
  app->setOnboarding(false);
  co_return std::string("/start");
}

}  // namespace navigation_table

// Signs in with the email and password carried by a web link. The result is not reported to the
// caller: success shows in the managers, and a refusal is only logged. `shared` is taken by value
// because `deps` refers into it across the waits below.
tk::Future<void> NavigationRouter::_handleWebAppRedirection(std::shared_ptr<Shared> shared, tk::RouterState state) {
  using navigation_table::decodePassword;
  const auto& deps = shared->deps;
  try {
    const auto email = state.query("email").value_or("");
    // A link for the account already signed in ends here, with session and flags untouched. The
    // comparison is exact, so an email that differs in case counts as another account.
    if (auto user = deps.userManager->user(); user && user->email && *user->email == email) co_return;
    // The current user stays signed in until the new credentials are taken:
    // a refused sign-in leaves the app as it was.
    auto password = decodePassword(state.query("pseudo").value_or(""));
    // Checked before signIn is called, so a link without an email or with a password that cannot
    // be decoded costs no request.
    if (email.empty() || !password) {
      tk::Log::console("[NavigationRouter] web sign-in refused: unreadable credentials");
      co_return;
    }
    auto signedIn = co_await deps.authManager->signIn(AuthMethod::emailPassword,
                                                      {{"email", email}, {"password", std::move(*password)}});
    if (!signedIn) {
      tk::Log::console("[NavigationRouter] web sign-in refused: {}", signedIn.error().code().value_or("failure"));
      co_return;
    }
    // Comes before the flags: once they say initialized and onboarded, globalRedirect chooses
    // between the student's and the parent's side, and isParentAccount needs the profile for that.
    // If the fetch throws, none of the three flags is set.
    co_await deps.userManager->fetchUserProfile();
    deps.appManager->setShouldChangePassword(true);
    deps.appManager->setOnboarding(true);
    deps.appManager->setInitialized(true);
  } catch (const std::exception& e) {
    // The exception ends here, so "/auth/login" still gets to answer with "/sheets".
    tk::Log::console("Erreur lors de la redirection : {}", e.what());
  }
}

namespace navigation_table {

// The rules run from top to bottom and the first that applies answers, so their order is part of
// their meaning. No answer leaves the navigation as it is. Role and flags are read before the wait
// below, so one run decides on one consistent picture even if a manager changes meanwhile.
tk::Future<Answer> globalRedirect(std::shared_ptr<NavigationRouter::Dependencies> deps,
                                  std::shared_ptr<PendingInviteCodeStore> invites, bool parent,
                                  tk::RouterState state) {
  const auto& app = *deps->appManager;
  const bool initialized = app.initialized();
  const bool onboarded = app.onboarding();
  const bool maintenance = app.remoteConfig().maintenanceConfig().fullMaintenance().isEnabled();
  const bool outdated = VersionUtil::isVersionLower(app.appVersion(), app.remoteConfig().forcedVersion());
  const std::string path = state.path;
  const auto familyCode = familyInviteCode(path);

  // Runs ahead of the rules because the next ones send a new user away from the link:
  // "/family/AB12cd" opened before the app is initialized saves "AB12cd" and then goes to
  // "/start". An onboarded user goes on to the page itself, so nothing is saved.
  if (familyCode && !onboarded) {
    try {
      co_await invites->savePendingCode(*familyCode);
    } catch (const std::exception& e) {
      // The invitation is lost, not the navigation.
      tk::Log::console("[NavigationRouter] pending family code not saved: {}", e.what());
    }
  }
  // Stands above the forced update and all the rest, so during full maintenance neither role nor
  // onboarding matters.
  if (maintenance) co_return std::string("/maintenance");
  if (outdated) co_return std::string("/forceUpdate");
  // Start is left out of its own rule, as onboarding is in the next one; otherwise the page would
  // keep redirecting to itself.
  if (!initialized && path != "/start") co_return std::string("/start");
  if (initialized && !onboarded && path != "/onboarding") {
    // A user who came through a web-to-app session finds onboarding on its authentication part.
    if (app.webToAppSessionId() && deps->onboarding) deps->onboarding->updateIsOnAuth(true);
    co_return std::string("/onboarding");
  }
  // Must precede the next rule, which does not count "/profile/settings" as allowed and would send
  // the parent to "/parent" instead.
  if (initialized && onboarded && parent && path == kStudentSettings) co_return std::string("/parent/settings");
  // Brings a parent home from student paths: "/sheets", the usual answer of the other redirects,
  // becomes "/parent". A well-formed invitation such as "/family/AB12cd" is let through, but
  // "/family" alone is not.
  if (initialized && onboarded && parent && !isAllowedForParent(path) && !familyCode) co_return std::string("/parent");
  // Also catches an account whose profile is not loaded yet, since it does not count as a parent.
  if (initialized && !parent && startsWith(path, "/parent")) co_return std::string("/sheets");
  // The way out of the two entry pages. A student on "/start" goes to "/sheets" as soon as the app
  // is initialized and onboarded; a parent has already been sent to "/parent" above.
  if ((onboarded && path == "/onboarding") || (initialized && path == "/start")) co_return std::string("/sheets");
  // Only "/home" itself is turned away, with or without its slash, so "/home/studyPlanCreation"
  // still opens. For "/community" the prefix takes in the pages below it too.
  if (path == "/home" || path == "/home/" || startsWith(path, "/community")) co_return std::string("/sheets");
  co_return std::nullopt;
}

}  // namespace navigation_table

NavigationRouter::NavigationRouter(Dependencies dependencies) : _shared(std::make_shared<Shared>()) {
  // The parameter is emptied here, so the lines below read the store from _shared->deps. A store
  // given by the caller wins over the one kept in preferences.
  _shared->deps = std::move(dependencies);
  _shared->pendingInvites = _shared->deps.pendingInvites ? _shared->deps.pendingInvites
                                                         : std::make_shared<PendingInviteCodePreference>();
}

NavigationRouter::~NavigationRouter() = default;

// Built at the first call and kept, so later calls return the same router with its current
// navigation instead of a fresh one at the initial location.
std::shared_ptr<tk::Router> NavigationRouter::goRouter() {
  if (!_goRouter) _goRouter = tk::Router::create(_options());
  return _goRouter;
}

// Gives the same answer as the router's own redirect, without needing a router to be created. The
// dependencies are copied into a new shared_ptr, which the coroutine owns until it finishes.
tk::Future<std::optional<std::string>> NavigationRouter::redirect(tk::RouterState state) {
  return navigation_table::globalRedirect(std::make_shared<Dependencies>(_shared->deps), _shared->pendingInvites,
                        _shared->isParentAccount(), std::move(state));
}

// The closures below capture shared pointers by value and not `this`, so the table can go on
// working after the NavigationRouter is gone. Keep that when adding a route.
tk::RouterOptions NavigationRouter::_options() {
  using namespace navigation_table;  // NOLINT(google-build-using-namespace)
  auto shared = _shared;
  auto deps = std::make_shared<Dependencies>(shared->deps);
  auto app = deps->appManager;
  // A function rather than a list because it is called twice, for the shell's navigator and for
  // the root one: each gets its own observer objects.
  auto observers = [deps] {
    return std::vector<std::shared_ptr<tk::NavigatorObserver>>{
        std::make_shared<ProductAnalyticsScreenObserver>(),
        std::make_shared<VorlixScreenObserver>()};
  };
  auto isParent = [shared] { return shared->isParentAccount(); };

  std::vector<tk::RouteNode> settings;
  for (const auto& [path, screen] : std::vector<std::pair<std::string, std::string>>{
           {"settingsFirstname", "ProfileSettingsFirstnameView"},
           {"settingsCountry", "ProfileSettingsCountryView"},
           {"settingsSchoolRegion", "ProfileSettingsSchoolRegionView"},
           {"settingsStudyField", "ProfileSettingsStudyFieldView"},
           {"settingsSchoolStudyLevel", "ProfileSettingsSchoolStudyLevelView"},
           {"settingsSchoolCursus", "ProfileSettingsSchoolCursusView"},
           {"settingsSchoolClass", "ProfileSettingsSchoolClassView"},
           {"settingsCoach", "ProfileSettingsCoachView"},
           {"settingsDailyRevisionTime", "ProfileSettingsRevisionTimeView"},
           {"settingsDisplayTheme", "ProfileSettingsDisplayThemeView"},
           {"settingsNotifications", "ProfileSettingsNotificationsView"},
           {"settingsSheetsVisibility", "ProfileSettingsSheetsVisibilityView"},
           {"settingsEmail", "ProfileSettingsEmailView"},
           {"settingsPassword", "ProfileSettingsPasswordView"},
           {"settingsFeedback", "ProfileSettingsFeedbackView"},
           {"settingsBugReport", "ProfileSettingsBugView"}}) {
    // These become children of "/profile/settings", and so match the prefix isAllowedForParent
    // accepts: a parent reaches them at the same paths as a student. A settings page placed
    // elsewhere would be closed to parents.
    settings.emplace_back(page(path, "", screen));
  }

  // Child paths are relative to their parent, as in "/sheets/sheet/sheetMemoCards". Pages built
  // with page() or sheetPage() cover the tab bar even though they are listed under a tab.
  std::vector<tk::RouteNode> shellRoutes{
      tab("/home", "HomeView",
          {page("studyPlanCreation", "homeStudyPlanCreation", "StudyPlanCreationView"),
           page("studyPlanDetail", "homeStudyPlanDetail", "HomeStudyPlanDetailView"),
           page("studyPlanSelectSheets", "homeStudyPlanSelectSheets", "StudyPlanSelectSheetsView",
                extra<StudyPlanSelectSheetsArgs>()),
           page("studyPlanNotification", "homeStudyPlanNotification", "StudyPlanNotificationView",
                extra<StudyPlanNotificationArgs>()),
           page("studyPlanGeneration", "homeStudyPlanGeneration", "StudyPlanGenerationView",
                extra<StudyPlanGenerationArgs>()),
           page("studyPlanReady", "homeStudyPlanReady", "StudyPlanReadyView", extra<StudyPlanGenerationArgs>())}),
      tab("/sheets", "SheetsView",
          {page("sheetsSheetImport", "", "SheetImportView", {},
                {page("sheetsSheetImportSubjectsSelection", "sheetsSheetImportSubjectsSelection",
                      "SheetImportSubjectsSelectionView", extra<SubjectType>()),
                 page("settings", "", "ProfileSettingsView")}),
           page("sheetsSheetImportLoader", "", "SheetImportLoaderView"),
           page("sheetCreation", "sheetsSheetCreation", "SheetCreationView",
                [](const tk::RouterState& s) { s.maybeExtra<std::int64_t>(); }),
           page("sheetCreationScan", "", "SheetCreationScanView", {},
                {page("sheetCreationScanConfirmation", "sheetsSheetCreationScanConfirmation", "ScanConfirmationView")}),
           page("sheetCreationScanOptions", "sheetsSheetCreationScanOptions", "SheetCreationScanOptionsView"),
           sheetPage("sheetTitleEdition", "", "SheetTitleEditionView",
                     [] { return tk::WidgetPtr(SheetTitleEditionView()); }),
           [] {
             // Takes names and navigator from page() and swaps the builder, as sheetPage does, but
             // without a ProviderScope around the view.
             auto route = page("sheetContentEdition", "", "SheetContentEditionView");
             route.builder = [](tk::BuildContext&, const tk::RouterState&) {
               return tk::WidgetPtr(SheetContentEditionView());
             };
             return route;
           }(),
           sheetPage("sheetFeedback", "sheetsSheetFeedback", "SheetFeedbackDetailsView",
                     [] { return tk::WidgetPtr(SheetFeedbackDetailsView()); }),
           tk::PathRoute{
               .path = "quizFeedback",
               .name = "sheetsSheetQuizFeedback",
               .builder =
                   [](tk::BuildContext&, const tk::RouterState& s) {
                     // Read with the optional form and tested below, so a missing sheet or quiz
                     // gives an empty box, where the quiz pages that use sheetAndQuiz() would end
                     // on the error page.
                     const auto* sheet = s.maybeExtraField<ReviewSheet>("sheet");
                     const auto* quiz = s.maybeExtraField<ReviewSheetQuiz>("quiz");
                     // Without its sheet and quiz the page has nothing to show.
                     if (sheet == nullptr || quiz == nullptr) return tk::WidgetPtr(tk::SizedBox({}));
                     return placeholder("QuizFeedbackDetailsView");
                   },
               .pageName = "sheetsSheetQuizFeedback",
               .onRootNavigator = true},
           page("sheetCreationAi", "", "SheetCreationAiView"),
           page("sheetCreationDoc", "", "SheetCreationDocView"),
           page("sheetCreationFromScratch", "", "SheetCreationFromScratchView"),
           page("sheetsFolderCreation", "sheetsFolderCreation", "SheetsFolderCreationView",
                extra<FolderCreationOrigin>()),
           page("sheetsFolderCreationConfirmation", "sheetsFolderCreationConfirmation",
                "SheetsFolderCreationConfirmation", extra<ReviewSheetFolder>()),
           page("sheetQuizzes", "", "SheetQuizzesView", {},
                {page("sheetQCM", "sheetsSheetQCM", "SheetQCMView", sheetAndQuiz()),
                 page("sheetsSheetOpenQuestions", "sheetsSheetOpenQuestions", "SheetOpenQuestionsView",
                      sheetAndQuiz()),
                 page("sheetQuizzesGenerate", "sheetsSheetQuizzesGenerate", "SheetQuizzesGenerateView",
                      [](const tk::RouterState& s) { field<std::int64_t>(s, "quizNumber"); })}),
           page("sheetsSheetQuizzesResult", "", "SheetQuizzesResultView",
                [](const tk::RouterState& s) {
                  // Whoever opens the result page has to send all five under these keys, with both
                  // counts as std::int64_t and the way back as a std::function.
                  field<ReviewSheetQuizType>(s, "quizType");
                  field<ReviewSheet>(s, "sheet");
                  field<std::int64_t>(s, "nbOfGoodAnswers");
                  field<std::int64_t>(s, "nbOfQuestions");
                  field<std::function<void()>>(s, "onGoBack");
                }),
           page("folder", "", "FolderView"),
           sheetPage("sheet", "sheetsSheet", "SheetView", [] { return tk::WidgetPtr(SheetView()); },
                {page("sheetMemoCards", "sheetsSheetMemoCards", "SheetMemoCardsView",
                      [](const tk::RouterState& s) { field<MemoCardGroup>(s, "group"); }),
                 page("sheetMemoCardsCreationAi", "sheetsSheetMemoCardsCreationAi", "SheetMemoCardsCreationAiView"),
                 page("sheetMemoCardsEdition", "sheetsSheetMemoCardsEdition", "SheetMemoCardsEditionView",
                      [](const tk::RouterState& s) {
                        // All three are optional, so the page also opens without them.
                        s.maybeExtraField<MemoCard>("memoCard");
                        s.maybeExtraField<std::string>("groupId");
                        s.maybeExtraField<bool>("isNewCard");
                      }),
                 page("sheetMemoCardsSession", "sheetsSheetMemoCardsSession", "SheetMemoCardsSessionView")}),
           page("sheetCoach", "sheetsSheetCoach", "SheetCoachHelpView",
                [](const tk::RouterState& s) {
                  field<ReviewSheetFolder>(s, "folder");
                  field<ReviewSheet>(s, "sheet");
                })}),
      tab("/quizz", "FlashQuizzView", {}),
      tab("/focus", "FocusView",
          {page("pomodoroDetail", "focusPomodoroDetail", "PomodoroDetailView"),
           page("collection", "focusCollection", "FocusCollectionView")}),
      tab("/community", "CommunityView",
          {page("communitySearch", "communitySearch", "CommunitySearchView"),
           // Any other extra shows the first sample topic: nothing to refuse.
           page("communityCategory", "communityCategory", "CommunityCategoryView"),
           page("communitySheet", "communitySheet", "CommunitySheetView", extra<ReviewSheet>()),
           page("communityPack", "communityPack", "CreatorPackView", extra<CreatorPack>()),
           page("communityCreator", "communityCreator", "CreatorProfileView", extra<CreatorProfile>())}),
      tab("/coach", "CoachView",
          {page("coachHistory", "", "CoachHistoryView"), page("coachScan", "coachScan", "CoachScanView"),
           page("coachScanOcr", "coachScanOcr", "CoachScanOcrView",
                [](const tk::RouterState& s) { field<std::string>(s, "scannedImgPath"); }),
           page("coachScanConfirmation", "coachScanConfirmation", "ScanConfirmationView",
                [](const tk::RouterState& s) { field<std::function<void()>>(s, "customConfirmAction"); }),
           page("coachForm", "coachForm", "CoachFormView", extra<CoachTaskGroup>()),
           page("coachConversation", "coachConversation", "CoachConversationView", extra<bool>()),
           page("coachHistoryConversation", "", "CoachHistoryConversationView")}),
      tab("/profile", "ProfileView",
          {page("settings", "", "ProfileSettingsView", {}, std::move(settings)),
           page("progression", "", "ProfileProgressionView"),
           page("profileImproveApp", "", "ProfileImproveAppView", {},
                {page("profileImproveAppVoteFeature", "", "ProfileImproveAppVoteFeatureView")})}),
      redirectOnly("/",
                   [](const tk::RouterState&) { return tk::Future<Answer>::value(std::string("/sheets")); }),
      redirectOnly("/auth/login",
                   [shared](const tk::RouterState& state) -> tk::Future<Answer> {
                     // The path is answered only after the sign-in attempt has ended, and is the
                     // same whether it succeeded or not.
                     co_await _handleWebAppRedirection(shared, state);
                     co_return std::string("/sheets");
                   }),
      redirectOnly("/w2a/register/:id",
                   [deps](const tk::RouterState&) { return webToAppRedirect(deps->appManager, deps->onboarding); }),
      redirectOnly("/share/:id", [app](const tk::RouterState& state) { return shareRedirect(app, state); }),
  };

  tk::RouterOptions options;
  // What stands beside the ShellRoute, such as start, onboarding and the parent and family pages,
  // is shown without the tab bar.
  options.routes = {
      screen("/start", [] { return tk::WidgetPtr(StartView()); }),
      screen("/forceUpdate", [] { return tk::WidgetPtr(ForceUpdateScreen()); }),
      screen("/maintenance", [] { return tk::WidgetPtr(MaintenanceView()); }),
      page("/onboarding", "", "OnboardingView"),
      page("/parent", "", "ParentHomeView"),
      page("/parent/child/:linkId", "", "ParentChildDetailView",
           [](const tk::RouterState& s) { s.param("linkId"); }),
      page("/parent/settings", "", "ProfileSettingsView"),
      page("/family", "", "StudentFamilyView"),
      page("/family/:code", "", "FamilyJoinView",
           [](const tk::RouterState& s) { PendingInviteCodePreference::normalize(s.param("code")); }),
      tk::ShellRoute{.builder =
                         [users = deps->userManager, isParent](tk::BuildContext&, const tk::RouterState& state,
                                                               tk::WidgetPtr child) {
                           // Made anew with the location and page of each build, while the role
                           // inside follows from the state's own listener.
                           return tk::WidgetPtr(ShellFrame(users, isParent, state.location, std::move(child)));
                         },
                     .observers = observers(),
                     .routes = std::move(shellRoutes)},
  };
  options.initialLocation = kInitialLocation;
  options.launchLocation = deps->launchLocation;
  // The role is read at each navigation, just before the coroutine starts, and handed over as a
  // plain bool.
  options.redirect = [deps, shared](const tk::RouterState& state) {
    return globalRedirect(deps, shared->pendingInvites, shared->isParentAccount(), state);
  };
  // When the app manager notifies, the redirect is run again, so a change of its flags can move
  // the user without a navigation. The user manager is not listened to here; a change of role
  // alone reaches the shell through ShellFrame. The app manager must not be null.
  options.refreshListenable = tk::ListenableRef(*app);
  options.observers = observers();
  options.errorBuilder = [](tk::BuildContext&, const tk::RouterState& state) {
    return tk::WidgetPtr(ErrorView(state.error.value_or("")));
  };
  return options;
}

}  // namespace quorvel
