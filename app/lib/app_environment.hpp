#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tk {
class BinaryMessenger;
class EventLoop;
class WidgetsBinding;
}  // namespace tk

namespace quorvel {

class Locator;

// What the engine gives the app module when it starts it: the UI thread's loop
// and binding (made by the engine, alive while the app runs), the app's end of
// the messenger whose other end the host serves, where the app keeps its files
// and finds its assets, and the run settings.
struct AppEnvironment {
  tk::EventLoop* loop = nullptr;
  tk::WidgetsBinding* binding = nullptr;
  std::shared_ptr<tk::BinaryMessenger> messenger;
  // Preferences, caches and the offline copy live here.
  std::filesystem::path dataDirectory;
  // The asset bundle (fonts, translations, images) the asset manifest lists.
  std::filesystem::path assetDirectory;
  // Run settings by name: QUORVEL_BACKEND_URL, QUORVEL_ANON_KEY,
  // QUORVEL_VORLIX_APP_ID, ... (the host fills them from its command line,
  // settings file and environment).
  std::map<std::string, std::string, std::less<>> settings;
  // The locator to fill; null: the process-wide one.
  Locator* locator = nullptr;
  // Keep the video decoder the binding has (a test harness's) instead of
  // installing FFmpeg's over the asset directory.
  bool keepBindingVideoDecoder = false;

  [[nodiscard]] std::optional<std::string> setting(std::string_view name) const {
    auto it = settings.find(name);
    if (it == settings.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace quorvel
