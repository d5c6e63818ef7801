#pragma once

#include "app/gallery/gallery_entry.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel::gallery {

// The entry as the gallery shows it: the app's theme of `brightness` over the
// page background, with a margin, scrolling when taller than the view.
tk::WidgetPtr galleryFrame(const GalleryEntry& entry, tk::Brightness brightness);

}  // namespace quorvel::gallery
