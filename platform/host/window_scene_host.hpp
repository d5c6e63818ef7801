#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/uikit/cg_geometry.hpp"
#include "platform/uikit/ui_touch.hpp"

namespace tk {
class WidgetsBinding;
}

namespace ios {
class TkSurfaceView;
class TkTextInputView;
class UIWindow;
class UIWindowScene;
class UIRemoteKeyboardWindow;
}  // namespace ios

namespace platform::host {

// The system's view of the app in the page, as native code (session replay)
// reads it: one window scene with a key window the page's size at its pixel
// ratio, the toolkit's surface filling it (drawn by the toolkit's painter from
// the last frame), a keyboard window above it and a hidden text-input view in
// the surface while the page's keyboard is up, and the application and the
// scene in the foreground while the page is visible (resumed: active;
// inactive: inactive; hidden or paused: background). Pointers go to the key
// window as touches; while one is dragged the main run loop is tracking.
//
// Lives on the binding's loop; disconnects its scene when destroyed.
class WindowSceneHost {
 public:
  enum class PointerPhase { down, move, up, cancel };

  // A keyboard window's height when the page reports no inset for it.
  static constexpr double kDefaultKeyboardHeight = 291;

  explicit WindowSceneHost(tk::WidgetsBinding& binding);
  ~WindowSceneHost();
  WindowSceneHost(const WindowSceneHost&) = delete;
  WindowSceneHost& operator=(const WindowSceneHost&) = delete;

  // A pointer of the page, in its logical units (the window's points); an up
  // or cancel may come without a position.
  void pointer(PointerPhase phase, std::int64_t id, std::optional<ios::CGPoint> at = std::nullopt);

  [[nodiscard]] const std::shared_ptr<ios::UIWindowScene>& scene() const;
  [[nodiscard]] const std::shared_ptr<ios::UIWindow>& window() const;
  [[nodiscard]] const std::shared_ptr<ios::TkSurfaceView>& surface() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace platform::host
