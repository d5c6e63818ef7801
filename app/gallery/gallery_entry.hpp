#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/ui/widget.hpp"

namespace quorvel::gallery {

// One component in one state, as a person would look at it: the builder gets no
// context of its own, the gallery puts it under the app's theme and media query.
struct GalleryEntry {
  std::string name;  // "Component/state"
  std::function<tk::WidgetPtr()> build;
};

using GalleryEntries = std::vector<GalleryEntry>;

}  // namespace quorvel::gallery
