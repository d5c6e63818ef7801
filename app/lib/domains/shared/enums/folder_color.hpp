#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The six folder colours, stored by name.
enum class FolderColor { lavanda, cucumber, mimosa, evian, pinky, mandarin };

template <>
struct EnumDescriptor<FolderColor> {
  static constexpr std::string_view typeName = "FolderColor";
  static constexpr std::array<std::string_view, 6> names{"lavanda", "cucumber", "mimosa", "evian", "pinky", "mandarin"};
};

// A vertical gradient, top centre to bottom centre, as 0xAARRGGBB colours;
// the design system turns it into its gradient type.
struct FolderGradient {
  std::uint32_t top;
  std::uint32_t bottom;
  friend constexpr bool operator==(const FolderGradient&, const FolderGradient&) = default;
};

namespace detail {
struct FolderColorRow {
  FolderGradient basic;
  FolderGradient large;
  std::uint32_t highlight;
  std::string_view bkgImg;
  std::string_view bkgImgDark;
};
// Highlights are the end colour at opacity 0.24 (alpha 0x3D); the images are
// the CustomImages entries folderBkg<Colour> and folderBkg<Colour>Dark.
inline constexpr std::array<FolderColorRow, 6> kFolderColors{{
    {{0xFFCBB4FF, 0xFFC1A6FF},
     {0xFFDDCEFF, 0xFFC1A6FF},
     0x3DC1A6FF,
     "lib/domains/shared/assets/images/folder_bkg/lavanda/lavanda.webp",
     "lib/domains/shared/assets/images/folder_bkg/lavanda/lavanda_dark.webp"},
    {{0xFF96ECAA, 0xFF7BE894},
     {0xFFABF5BC, 0xFF7BE894},
     0x3D7BE894,
     "lib/domains/shared/assets/images/folder_bkg/cucumber/cucumber.webp",
     "lib/domains/shared/assets/images/folder_bkg/cucumber/cucumber_dark.webp"},
    {{0xFFFBCD75, 0xFFF8D255},
     {0xFFFFE796, 0xFFF8D255},
     0x3DF8D255,
     "lib/domains/shared/assets/images/folder_bkg/mimosa/mimosa.webp",
     "lib/domains/shared/assets/images/folder_bkg/mimosa/mimosa_dark.webp"},
    {{0xFFB9D5FF, 0xFF97C0FF},
     {0xFFCBD8FF, 0xFF97C0FF},
     0x3D97C0FF,
     "lib/domains/shared/assets/images/folder_bkg/evian/evian.webp",
     "lib/domains/shared/assets/images/folder_bkg/evian/evian_dark.webp"},
    {{0xFFFEBDFF, 0xFFFEA6FF},
     {0xFFFED3FF, 0xFFFEA6FF},
     0x3DFEA6FF,
     "lib/domains/shared/assets/images/folder_bkg/pinky/pinky.webp",
     "lib/domains/shared/assets/images/folder_bkg/pinky/pinky_dark.webp"},
    {{0xFFFFB077, 0xFFFFA360},
     {0xFFFFC092, 0xFFFFA360},
     0x3DFFA360,
     "lib/domains/shared/assets/images/folder_bkg/mandarin/mandarin.webp",
     "lib/domains/shared/assets/images/folder_bkg/mandarin/mandarin_dark.webp"},
}};
}  // namespace detail

constexpr FolderGradient basicGradient(FolderColor color) {
  return detail::kFolderColors[static_cast<std::size_t>(color)].basic;
}
// The lighter variant: same end colour, lighter start.
constexpr FolderGradient largeGradient(FolderColor color) {
  return detail::kFolderColors[static_cast<std::size_t>(color)].large;
}
constexpr std::uint32_t strongHighlightBackground(FolderColor color) {
  return detail::kFolderColors[static_cast<std::size_t>(color)].highlight;
}
// Light theme.
constexpr std::string_view bkgImg(FolderColor color) {
  return detail::kFolderColors[static_cast<std::size_t>(color)].bkgImg;
}
// Dark theme.
constexpr std::string_view bkgImgDark(FolderColor color) {
  return detail::kFolderColors[static_cast<std::size_t>(color)].bkgImgDark;
}

}  // namespace quorvel
