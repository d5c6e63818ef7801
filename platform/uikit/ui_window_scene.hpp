#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/ui_scene.hpp"
#include "platform/uikit/ui_window.hpp"

namespace ios {

// A scene whose windows the application shows.
class UIWindowScene : public UIScene {
 public:
  UIWindowScene() = default;
  ~UIWindowScene() override;

  // In the order they were added.
  [[nodiscard]] const std::vector<std::shared_ptr<UIWindow>>& windows() const { return _windows; }
  void addWindow(std::shared_ptr<UIWindow> window);
  void removeWindow(const UIWindow* window);
  // The key window, or null.
  [[nodiscard]] std::shared_ptr<UIWindow> keyWindow() const;

 private:
  std::vector<std::shared_ptr<UIWindow>> _windows;
};

}  // namespace ios
