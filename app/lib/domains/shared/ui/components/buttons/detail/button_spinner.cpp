/*
 * Builds the loading circle of the filled buttons; 2 of padding on each side of the 24 box leaves
 * 20 for it.
 */
#include "app/lib/domains/shared/ui/components/buttons/detail/button_spinner.hpp"

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace quorvel {

tk::WidgetPtr filledButtonSpinner(tk::Color color) {
  return tk::Box({.width = 24, .height = 24, .padding = tk::EdgeInsets::all(2)},
                 tk::CircularProgressIndicator({.strokeWidth = 3, .color = color}));
}

}  // namespace quorvel
