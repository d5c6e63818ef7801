#pragma once

namespace platform::plugins {

// Where a picked picture comes from.
enum class ImageSource { gallery, camera };

}  // namespace platform::plugins
