#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/nav/router.hpp"

namespace quorvel {

class AppManager;
class AuthManager;
class OnboardingAuthScreens;
class PendingInviteCodeStore;
class UserManager;

// The app's single router: the route table, and the global redirect that
// decides, at every navigation and every change of the app state, which part
// of the app may show (start, maintenance, forced update, onboarding, the
// parent area, the tabs).
class NavigationRouter {
 public:
  struct Dependencies {
    std::shared_ptr<AppManager> appManager;
    std::shared_ptr<UserManager> userManager;
    std::shared_ptr<AuthManager> authManager;
    // Null: the preference "familyPendingInviteCode".
    std::shared_ptr<PendingInviteCodeStore> pendingInvites;
    // Null: nothing to switch until onboarding has its manager.
    std::shared_ptr<OnboardingAuthScreens> onboarding;
    // The link the app was opened with; it takes "/sheets"'s place.
    std::optional<std::string> launchLocation;
  };

  static constexpr const char* kInitialLocation = "/sheets";

  explicit NavigationRouter(Dependencies dependencies);
  NavigationRouter(const NavigationRouter&) = delete;
  NavigationRouter& operator=(const NavigationRouter&) = delete;
  ~NavigationRouter();

  // Built at its first use and kept for the life of the app.
  std::shared_ptr<tk::Router> goRouter();

  // The global redirect: where `state`'s location must go instead, or none.
  tk::Future<std::optional<std::string>> redirect(tk::RouterState state);

 private:
  struct Shared;

  tk::RouterOptions _options();
  // The sign-in step of "/auth/login": never fails.
  static tk::Future<void> _handleWebAppRedirection(std::shared_ptr<Shared> shared, tk::RouterState state);

  std::shared_ptr<Shared> _shared;
  std::shared_ptr<tk::Router> _goRouter;
};

}  // namespace quorvel
