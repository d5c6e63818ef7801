#pragma once

namespace ios {

// A scene the application has connected; only window scenes hold windows.
class UIScene {
 public:
  enum class ActivationState { unattached, foregroundActive, foregroundInactive, background };

  UIScene() = default;
  UIScene(const UIScene&) = delete;
  UIScene& operator=(const UIScene&) = delete;
  virtual ~UIScene() = default;

  [[nodiscard]] ActivationState activationState() const { return _state; }
  void setActivationState(ActivationState state) { _state = state; }

 private:
  ActivationState _state = ActivationState::unattached;
};

}  // namespace ios
