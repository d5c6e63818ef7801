/*
 * Keeps the process-wide state, scenes, observers, background tasks and opened links, and passes
 * events on to the stored callbacks. Observers and tasks are filed under rising numbers, which are
 * the keys for removing them. Observers and expiration handlers run from a copy of their list, so
 * a callback can change the list itself.
 */
#include "platform/uikit/ui_application.hpp"

#include <algorithm>

namespace ios {

UIApplication& UIApplication::shared() {
  static UIApplication application;
  return application;
}

void UIApplication::setApplicationState(State state) {
  if (state == _state) return;
  // Stored before the observers run, so that one asking for the state sees the new value.
  _state = state;
  // A copy: an observer may remove itself or another.
  auto observers = _observers;
  // An observer removed during this loop is still called, since it remains in the copy.
  for (auto& [id, observer] : observers) {
    if (observer) observer(state);
  }
}

std::uint64_t UIApplication::addStateObserver(std::function<void(State)> observer) {
  const auto id = _nextObserver++;
  _observers.emplace_back(id, std::move(observer));
  return id;
}

void UIApplication::removeStateObserver(std::uint64_t id) {
  std::erase_if(_observers, [id](const auto& entry) { return entry.first == id; });
}

void UIApplication::connectScene(std::shared_ptr<UIScene> scene) {
  // A null or already connected scene is ignored, so a scene is listed once.
  if (scene && std::find(_scenes.begin(), _scenes.end(), scene) == _scenes.end()) _scenes.push_back(std::move(scene));
}

void UIApplication::disconnectScene(const UIScene* scene) {
  std::erase_if(_scenes, [scene](const auto& s) { return s.get() == scene; });
}

std::shared_ptr<UIWindowScene> UIApplication::activeWindowScene() const {
  for (const auto& scene : _scenes) {
    auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene);
    if (windowScene && windowScene->activationState() == UIScene::ActivationState::foregroundActive) {
      return windowScene;
    }
  }
  return nullptr;
}

UIApplication::BackgroundTaskIdentifier UIApplication::beginBackgroundTask(std::function<void()> expirationHandler) {
  const auto id = _nextTask++;
  _tasks.emplace_back(id, std::move(expirationHandler));
  return id;
}

void UIApplication::endBackgroundTask(BackgroundTaskIdentifier id) {
  std::erase_if(_tasks, [id](const auto& task) { return task.first == id; });
}

void UIApplication::expireBackgroundTasks() {
  // A handler may call endBackgroundTask, which erases from _tasks. Running a handler does not
  // remove its task.
  auto tasks = _tasks;
  for (auto& [id, handler] : tasks) {
    if (handler) handler();
  }
}

// The observer and task counters keep counting, so a number from before the reset cannot match a
// later entry.
void UIApplication::reset() {
  _state = State::active;
  _scenes.clear();
  _observers.clear();
  _tasks.clear();
  _remoteNotificationRegistrations = 0;
  _remoteNotificationHandler = nullptr;
  _urlOpener = nullptr;
  _openedUrls.clear();
}

void UIApplication::open(const std::string& url, OpenCompletion completion) {
  _openedUrls.push_back(url);
  if (!completion) completion = [](bool) {};
  if (!_urlOpener) {
    completion(false);
    return;
  }
  _urlOpener(url, std::move(completion));
}

}  // namespace ios
