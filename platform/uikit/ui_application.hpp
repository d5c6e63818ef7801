#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/ui_window_scene.hpp"

namespace ios {

// The process's application object: its state, its connected scenes and the
// background tasks that keep it running after it left the foreground.
// Main thread only.
class UIApplication {
 public:
  enum class State { active, inactive, background };
  using BackgroundTaskIdentifier = std::int64_t;
  static constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;

  static UIApplication& shared();

  [[nodiscard]] State applicationState() const { return _state; }
  // Moves the application (as the host does with the page's visibility) and
  // tells the observers when the state changed.
  void setApplicationState(State state);
  // Called after each change; the returned number removes it.
  std::uint64_t addStateObserver(std::function<void(State)> observer);
  void removeStateObserver(std::uint64_t id);

  [[nodiscard]] const std::vector<std::shared_ptr<UIScene>>& connectedScenes() const { return _scenes; }
  void connectScene(std::shared_ptr<UIScene> scene);
  void disconnectScene(const UIScene* scene);
  // The first connected window scene that is active in the foreground, or null.
  [[nodiscard]] std::shared_ptr<UIWindowScene> activeWindowScene() const;

  BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
  void endBackgroundTask(BackgroundTaskIdentifier id);
  [[nodiscard]] std::size_t backgroundTaskCount() const { return _tasks.size(); }
  // The system's time is up: every running task's expiration handler runs.
  void expireBackgroundTasks();

  // Asks the system for a device token; recorded, then handed to the host's
  // handler, which answers through the application delegate's token callback.
  void registerForRemoteNotifications() {
    ++_remoteNotificationRegistrations;
    if (_remoteNotificationHandler) _remoteNotificationHandler();
  }
  [[nodiscard]] int remoteNotificationRegistrations() const { return _remoteNotificationRegistrations; }
  void setRemoteNotificationHandler(std::function<void()> handler) { _remoteNotificationHandler = std::move(handler); }

  // Opens a link. Recorded, then handed to the opener the host set (which
  // decides what it may open); without one nothing opens. The completion
  // says whether it opened.
  using OpenCompletion = std::function<void(bool)>;
  using UrlOpener = std::function<void(const std::string& url, OpenCompletion completion)>;
  void open(const std::string& url, OpenCompletion completion = nullptr);
  void setUrlOpener(UrlOpener opener) { _urlOpener = std::move(opener); }
  [[nodiscard]] const std::vector<std::string>& openedUrls() const { return _openedUrls; }

  // Back to a fresh process: active, no scene, observer, task, registration,
  // handler, opener or opened link (tests).
  void reset();

 private:
  UIApplication() = default;

  State _state = State::active;
  std::vector<std::shared_ptr<UIScene>> _scenes;
  std::vector<std::pair<std::uint64_t, std::function<void(State)>>> _observers;
  std::uint64_t _nextObserver = 1;
  std::vector<std::pair<BackgroundTaskIdentifier, std::function<void()>>> _tasks;
  BackgroundTaskIdentifier _nextTask = 1;
  int _remoteNotificationRegistrations = 0;
  std::function<void()> _remoteNotificationHandler;
  UrlOpener _urlOpener;
  std::vector<std::string> _openedUrls;
};

}  // namespace ios
