/*
 * Joins the lists of eleven gallery areas into one, calling the area functions in the order
 * written and moving the entries of each behind those already collected.
 */
#include "app/gallery/gallery_entries.hpp"

#include <iterator>
#include <utility>

namespace quorvel::gallery {

GalleryEntries allEntries() {
  GalleryEntries all;
  for (auto area : {foundationEntries, componentEntries, textEntries, markdownEntries, buttonEntries, frameEntries,
                    overlayEntries, actionEntries, cardEntries, studyEntries, mediaEntries}) {
    auto entries = area();
    all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  }
  return all;
}

}  // namespace quorvel::gallery
