#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/models/user_profile.hpp"
#include "packages/vorlix_support/vorlix_support.hpp"
#include "toolkit/async/future.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

class VorlixManager;

// Opens the engagement SDK's support messenger after bringing the SDK's view
// of the user up to date. Holds nothing but its services; none of its calls
// fails. A process-wide instance whose services are set at start-up; tests
// make their own.
class SupportManager {
 public:
  // The messenger itself is vorlix::VorlixSupport's.
  struct Services {
    // The process-wide bridge (VorlixManager::instance()) when null.
    std::shared_ptr<VorlixManager> vorlix;
  };

  static SupportManager& instance();

  explicit SupportManager(Services services = {}) : _services(std::move(services)) {}
  SupportManager(const SupportManager&) = delete;
  SupportManager& operator=(const SupportManager&) = delete;

  // Until a service is set, what would go to it is skipped.
  void setServices(Services services) { _services = std::move(services); }

  // Initializes the support SDK and writes "Vorlix Support: <result>".
  tk::Future<void> init();

  // `source` names the entry point ("settings", "improve_app_report_bug",
  // "community_become_creator"). Logs "support_opened", waits for the user's
  // attributes (the interface language at `context` and the user manager's
  // profile there), starts the push-token registration and waits for the
  // messenger.
  tk::Future<void> launchSupportSheet(tk::BuildContext& context, std::string source);
  tk::Future<void> launchSupportSheet(std::string source, std::string language, std::optional<UserProfile> profile);

 private:
  Services _services;
};

}  // namespace quorvel
