#pragma once

#include <memory>

#include "app/gallery/gallery_entry.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel::gallery {

// The entry as the gallery shows it: the app's theme of `brightness` over the
// page background, with a margin, scrolling when taller than the view; texts
// through `localizations` when given (keys show as they are otherwise).
tk::WidgetPtr galleryFrame(const GalleryEntry& entry, tk::Brightness brightness,
                           std::shared_ptr<tk::Localizations> localizations = nullptr);

}  // namespace quorvel::gallery
