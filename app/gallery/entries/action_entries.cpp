#include "app/gallery/gallery_entries.hpp"

namespace quorvel::gallery {

GalleryEntries actionEntries() { return {}; }

}  // namespace quorvel::gallery
