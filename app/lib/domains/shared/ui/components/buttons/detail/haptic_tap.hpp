#pragma once

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/widget.hpp"

namespace quorvel {

// The whole of `child` as one tap target: a medium haptic, then `onTap`.
tk::WidgetPtr hapticTap(tk::VoidCallback onTap, tk::WidgetPtr child);

}  // namespace quorvel
