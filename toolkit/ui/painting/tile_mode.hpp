#pragma once

namespace tk {

// What a gradient paints beyond its ends: the end colours (clamp), the gradient
// again (repeated), the gradient back and forth (mirror), or nothing (decal).
enum class TileMode { clamp, repeated, mirror, decal };

}  // namespace tk
