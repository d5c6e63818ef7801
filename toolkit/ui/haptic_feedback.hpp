#pragma once

namespace tk {

// Haptic feedback, sent to the platform without waiting; a missing platform is
// no error (nothing happens).
class HapticFeedback {
 public:
  HapticFeedback() = delete;
  static void lightImpact();
  static void mediumImpact();
  static void heavyImpact();
  static void selectionClick();
  static void vibrate();
};

}  // namespace tk
