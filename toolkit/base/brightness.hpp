#pragma once

namespace tk {

// Light or dark: the platform's setting (the media query) and the system bars'
// styles (the system chrome) share it.
enum class Brightness { light, dark };

}  // namespace tk
