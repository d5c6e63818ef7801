#pragma once

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/widget.hpp"

namespace quorvel {

// What a filled button shows while loading: a spinner of stroke 3 in a 24 x 24
// box with 2 of padding.
tk::WidgetPtr filledButtonSpinner(tk::Color color);

}  // namespace quorvel
