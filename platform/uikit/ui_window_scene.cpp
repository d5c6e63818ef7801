/*
 * Keeps the scene's list of windows in step with each window's raw pointer back to its scene. A
 * window belongs to one scene at a time, and the key window is found by searching the list for the
 * flag.
 */
#include "platform/uikit/ui_window_scene.hpp"

#include <algorithm>

namespace ios {

UIWindowScene::~UIWindowScene() {
  // Windows may outlive the scene through other owners.
  for (auto& w : _windows) w->_scene = nullptr;
}

void UIWindowScene::addWindow(std::shared_ptr<UIWindow> window) {
  if (!window) return;
  // Leaving another scene clears the window's pointer, so the next check stops only a window that
  // is already in this scene.
  if (window->_scene && window->_scene != this) window->_scene->removeWindow(window.get());
  if (window->_scene == this) return;
  window->_scene = this;
  _windows.push_back(std::move(window));
}

void UIWindowScene::removeWindow(const UIWindow* window) {
  auto it = std::find_if(_windows.begin(), _windows.end(), [window](const auto& w) { return w.get() == window; });
  if (it == _windows.end()) return;
  (*it)->_scene = nullptr;
  _windows.erase(it);
}

std::shared_ptr<UIWindow> UIWindowScene::keyWindow() const {
  for (const auto& w : _windows) {
    if (w->isKeyWindow()) return w;
  }
  return nullptr;
}

}  // namespace ios
