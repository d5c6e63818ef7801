/*
 * Supplies the screen that the frame tests draw and edit: a plain value describing the rows and
 * the image, and a widget that rebuilds whenever that value is replaced. A test puts the first
 * scene into a notifier, mounts the widget with a scroll controller and an image, and then sets
 * altered copies. The notifier and the controller are held by reference and must outlive the
 * widget.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/widgets.hpp"

namespace host::testing {

// A screen of rows the frame tests edit: keyed, coloured, rounded rows in a
// scrolled list, and an image that may arrive.
struct Scene {
  std::vector<std::pair<int, std::uint32_t>> rows;  // key, colour
  bool image = false;
  // Row order counts in the comparison, so swapping two rows makes a different scene.
  friend bool operator==(const Scene&, const Scene&) = default;
};

inline Scene firstScene() {
  Scene s;
  // The product is cut to 24 bits before the opaque alpha is added. For i = 8 it is 0x1190D57,
  // which becomes 0xFF190D57; without the mask the overflow would run into the alpha byte.
  for (int i = 0; i < 30; ++i) s.rows.emplace_back(i, 0xFF000000u | (0x1F3A5Fu * (i + 1) & 0xFFFFFF));
  return s;
}

inline std::shared_ptr<const tk::ImageData> checkerImage() {
  auto image = std::make_shared<tk::ImageData>();
  image->source = "test://checker.png";
  image->naturalSize = {8, 8};
  image->pixelWidth = 8;
  image->pixelHeight = 8;
  for (int y = 0; y < 8; ++y) {
    // Pixels are stored row by row, 64 in all, with the colour chosen by whether x + y is even.
    for (int x = 0; x < 8; ++x) image->argb.push_back(((x + y) % 2 == 0) ? 0xFFE0457Bu : 0xFF2B59C3u);
  }
  return image;
}

inline tk::WidgetPtr sceneWidget(tk::ValueNotifier<Scene>& scene, tk::ScrollController& controller,
                                 std::shared_ptr<const tk::ImageData> image) {
  return tk::ValueListenableBuilder<Scene>(scene, [&controller, image](tk::BuildContext&, const Scene& s) {
    tk::WidgetList rows;
    for (const auto& [key, colour] : s.rows) {
      // Keyed by the row's own key and not by its position, so a row that moves is still
      // recognised as the same one.
      rows.push_back(tk::keyed(tk::ValueKey(key), tk::Box({.height = 56,
                                                            .margin = tk::EdgeInsets::all(6),
                                                            .color = tk::Color(colour),
                                                            .borderRadius = tk::BorderRadius::circular(10)})));
    }
    tk::RawImageOptions picture{.source = {.path = image->source}, .look = {.width = 64, .height = 64}};
    // The source and the 64 by 64 size are set either way, and only the pixels wait for the flag.
    // The image's arrival therefore changes the paint and not the layout.
    if (s.image) picture.data = image;
    return tk::WidgetPtr(tk::Column(
        {tk::Box({.height = 80, .color = tk::Color(0xFFF4F1EA)},
                 tk::Align({.alignment = tk::Alignment::center()}, tk::RawImage(picture, nullptr, {}))),
         tk::Expanded(tk::ListView({.controller = &controller}, std::move(rows)))}));
  });
}

}  // namespace host::testing
