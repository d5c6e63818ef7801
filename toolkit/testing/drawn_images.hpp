/*
 * Flattens a display list into the images it draws, descending into a nested picture at the point
 * where it occurs, which keeps drawing order. Transforms around an image are not applied to it.
 */
#pragma once

#include <variant>
#include <vector>

#include "toolkit/paint/display_list.hpp"

namespace tk::testing {

// The images a display list draws, in order, pictures included.
inline void collectDrawnImages(const std::vector<DisplayItem>& items, std::vector<DrawImage>& out) {
  for (const auto& item : items) {
    if (const auto* image = std::get_if<DrawImage>(&item)) out.push_back(*image);
    if (const auto* picture = std::get_if<DrawPicture>(&item)) collectDrawnImages(picture->picture->items, out);
  }
}

inline std::vector<DrawImage> drawnImages(const DisplayList& list) {
  std::vector<DrawImage> out;
  collectDrawnImages(list.items, out);
  return out;
}

}  // namespace tk::testing
