#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/stateful_widget.hpp"

namespace platform {
class HttpClient;
}
namespace platform::supabase {
class SupabaseClient;
}
namespace tk {
class BinaryMessenger;
class LocalizationService;
class PreferencesStore;
}  // namespace tk

namespace quorvel {

class ABTestsManager;
class HomeWidgetService;
class Locator;
class NotificationsManager;
class VorlixManager;

// What the root view is given by the program entry; tests give their own.
struct QuorvelAppServices {
  std::shared_ptr<tk::PreferencesStore> preferences;
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  // The app's end of the host connection: the root view's channel clients
  // (links, connectivity, version) are made on it.
  std::shared_ptr<tk::BinaryMessenger> messenger;
  // Filled by the entry; null: the process-wide one.
  Locator* locator = nullptr;
  // The translations used outside the view tree, reloaded at each change of
  // locale.
  std::shared_ptr<tk::LocalizationService> localizationService;
  // Downloads outside the backend (attachments, images, exports).
  std::shared_ptr<platform::HttpClient> http;
  // Where the scan keeps its pages.
  std::filesystem::path temporaryDirectory;
  // The location of the link that opened the app; "/sheets" otherwise.
  std::optional<std::string> launchLocation;
  // Null: the process-wide ones.
  std::shared_ptr<ABTestsManager> abTests;
  VorlixManager* vorlix = nullptr;
  NotificationsManager* notifications = nullptr;
  HomeWidgetService* homeWidget = nullptr;
};

// The root view, run by the program entry inside the localization scope: it
// makes the app state, the user manager and the deep-link manager, provides
// every app-wide object to the tree (lazily: a manager nobody read does not
// exist), builds the app frame around the router, and after its first frame
// runs the start-up chain: the app state's start, the SDK and the home-screen
// widget kept in step with the profile, and the push token written to the
// profile once there is one.
class QuorvelApp final : public tk::StatefulWidget {
 public:
  explicit QuorvelApp(QuorvelAppServices services) : _services(std::move(services)) {}
  [[nodiscard]] const QuorvelAppServices& services() const noexcept { return _services; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  QuorvelAppServices _services;
};

}  // namespace quorvel
