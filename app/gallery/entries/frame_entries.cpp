#include "app/gallery/gallery_entries.hpp"

namespace quorvel::gallery {

GalleryEntries frameEntries() { return {}; }

}  // namespace quorvel::gallery
