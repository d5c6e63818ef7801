#include "app/gallery/gallery_entries.hpp"

namespace quorvel::gallery {

GalleryEntries buttonEntries() { return {}; }

}  // namespace quorvel::gallery
