/*
 * Turns each haptic call into one platform message through the current widgets binding; the calls
 * differ only in the kind string they carry.
 */
#include "toolkit/ui/haptic_feedback.hpp"

#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

namespace {
void send(const char* kind) {
  // Looked up afresh on each call, so no binding pointer is kept between calls.
  if (auto* binding = WidgetsBinding::instanceOrNull()) {
    binding->platform().send({kSystemChannel, "HapticFeedback.vibrate", kind});
  }
}
}  // namespace

void HapticFeedback::lightImpact() { send("lightImpact"); }
void HapticFeedback::mediumImpact() { send("mediumImpact"); }
void HapticFeedback::heavyImpact() { send("heavyImpact"); }
void HapticFeedback::selectionClick() { send("selectionClick"); }
void HapticFeedback::vibrate() { send("vibrate"); }

}  // namespace tk
