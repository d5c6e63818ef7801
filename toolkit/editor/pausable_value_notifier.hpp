#pragma once

#include "toolkit/async/change_notifier.hpp"

namespace tk::editor {

// A value notifier that can hold its notifications back: while paused, values
// are stored but not announced; resuming announces the latest one once, when it
// differs from the value last announced.
template <class T>
class PausableValueNotifier : public ChangeNotifier {
 public:
  explicit PausableValueNotifier(T value) : _value(value), _announced(std::move(value)) {}

  const T& value() const noexcept { return _value; }
  void setValue(T value) {
    _value = std::move(value);
    if (_pauses == 0) announce();
  }
  void pause() { ++_pauses; }
  void resume() {
    if (_pauses > 0 && --_pauses == 0) announce();
  }
  bool isPaused() const noexcept { return _pauses > 0; }

 private:
  void announce() {
    if (_value == _announced) return;
    _announced = _value;
    notifyListeners();
  }

  T _value;
  T _announced;
  int _pauses = 0;
};

}  // namespace tk::editor
