#include "app/gallery/gallery_entries.hpp"

namespace quorvel::gallery {

GalleryEntries overlayEntries() { return {}; }

}  // namespace quorvel::gallery
