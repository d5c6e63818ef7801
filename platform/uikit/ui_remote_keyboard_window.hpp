#pragma once

#include <string>

#include "platform/uikit/ui_window.hpp"

namespace ios {

// A window of the system keyboard, shown above the app's while it is up.
class UIRemoteKeyboardWindow : public UIWindow {
 public:
  using UIWindow::UIWindow;
  [[nodiscard]] std::string className() const override { return "UIRemoteKeyboardWindow"; }
};

}  // namespace ios
