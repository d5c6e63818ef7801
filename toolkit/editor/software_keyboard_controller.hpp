#pragma once

#include <functional>

namespace tk::editor {

// Opens and closes the on-screen keyboard of the editor it is given to, and
// makes the editor send its editing state to the input method again.
class SoftwareKeyboardController {
 public:
  bool isAttached() const noexcept { return static_cast<bool>(_open); }
  // Focuses the editor and shows the keyboard.
  void open() {
    if (_open) _open();
  }
  void close() {
    if (_close) _close();
  }
  // Sends the selection's editing state to the input method again.
  void resyncIme() {
    if (_resync) _resync();
  }
  // Whether the editor's input element is connected to the input method (the
  // editor has the focus).
  bool isConnected() const { return _connected && _connected(); }

  // Called by the editor that takes the controller.
  void attach(std::function<void()> open, std::function<void()> close, std::function<void()> resync,
              std::function<bool()> connected = nullptr) {
    _open = std::move(open);
    _close = std::move(close);
    _resync = std::move(resync);
    _connected = std::move(connected);
  }
  void detach() {
    _open = nullptr;
    _close = nullptr;
    _resync = nullptr;
    _connected = nullptr;
  }

 private:
  std::function<void()> _open;
  std::function<void()> _close;
  std::function<void()> _resync;
  std::function<bool()> _connected;
};

}  // namespace tk::editor
