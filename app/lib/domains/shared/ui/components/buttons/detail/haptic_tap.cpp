/*
 * Wraps a widget in an opaque gesture detector whose handler owns the moved-in callback, so it
 * outlives this call.
 */
#include "app/lib/domains/shared/ui/components/buttons/detail/haptic_tap.hpp"

#include <utility>

#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

tk::WidgetPtr hapticTap(tk::VoidCallback onTap, tk::WidgetPtr child) {
  return tk::GestureDetector({.onTap =
                                  [onTap = std::move(onTap)] {
                                    tk::HapticFeedback::mediumImpact();
                                    // An empty callback is skipped, but the haptic has already
                                    // been given by then.
                                    if (onTap) onTap();
                                  },
                              .behavior = tk::HitTestBehavior::opaque},
                             std::move(child));
}

}  // namespace quorvel
