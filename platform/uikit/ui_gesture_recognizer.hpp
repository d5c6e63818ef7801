#pragma once

#include <vector>

#include "platform/uikit/ui_touch.hpp"

namespace ios {

class UIView;

// A gesture recognizer attached to a view: its window sends it every touch it
// dispatches, before the views get them.
class UIGestureRecognizer {
 public:
  enum class State { possible, began, changed, ended, cancelled, failed };

  UIGestureRecognizer() = default;
  UIGestureRecognizer(const UIGestureRecognizer&) = delete;
  UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;
  virtual ~UIGestureRecognizer() = default;

  [[nodiscard]] UIView* view() const { return _view; }
  [[nodiscard]] State state() const { return _state; }
  void setState(State state) { _state = state; }

  [[nodiscard]] bool cancelsTouchesInView() const { return _cancelsTouchesInView; }
  void setCancelsTouchesInView(bool value) { _cancelsTouchesInView = value; }
  [[nodiscard]] bool delaysTouchesBegan() const { return _delaysTouchesBegan; }
  void setDelaysTouchesBegan(bool value) { _delaysTouchesBegan = value; }
  [[nodiscard]] bool delaysTouchesEnded() const { return _delaysTouchesEnded; }
  void setDelaysTouchesEnded(bool value) { _delaysTouchesEnded = value; }

  virtual void touchesBegan(const std::vector<const UITouch*>& touches) { (void)touches; }
  virtual void touchesMoved(const std::vector<const UITouch*>& touches) { (void)touches; }
  virtual void touchesEnded(const std::vector<const UITouch*>& touches) { (void)touches; }
  virtual void touchesCancelled(const std::vector<const UITouch*>& touches) { (void)touches; }
  // After a gesture ends or fails, once no touch is down; the state goes back to possible.
  virtual void reset() {}
  [[nodiscard]] virtual bool shouldRecognizeSimultaneously(const UIGestureRecognizer& other) const {
    (void)other;
    return false;
  }

 private:
  friend class UIView;
  UIView* _view = nullptr;
  State _state = State::possible;
  bool _cancelsTouchesInView = true;
  bool _delaysTouchesBegan = false;
  bool _delaysTouchesEnded = true;
};

}  // namespace ios
