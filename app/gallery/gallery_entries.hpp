#pragma once

#include "app/gallery/gallery_entry.hpp"

namespace quorvel::gallery {

// Each area of the design system lists its entries in a source of its own under
// app/gallery/entries/; allEntries() gathers them in this order.
GalleryEntries foundationEntries();  // tokens, type, layout, backgrounds
GalleryEntries componentEntries();   // text fields, options selectors
GalleryEntries textEntries();        // inline markup, typewriter, tags and labels, loaders
GalleryEntries markdownEntries();    // Markdown and maths text
GalleryEntries buttonEntries();      // primary, secondary and icon buttons
GalleryEntries frameEntries();       // page frames and headers
GalleryEntries overlayEntries();     // banners, dialogs, the parameters sheet
GalleryEntries actionEntries();      // file import, sign-in and relaunch buttons
GalleryEntries cardEntries();        // content cards, folder card, coach bubble and picture
GalleryEntries studyEntries();       // quiz and flash cards, progress, learning days, points
GalleryEntries mediaEntries();       // generation card, mini player card

GalleryEntries allEntries();

}  // namespace quorvel::gallery
