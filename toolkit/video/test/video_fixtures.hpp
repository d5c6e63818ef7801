#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk::testing {

// A small video made in memory with FFmpeg's encoder (H.264 through libx264
// when the library has it, else MPEG-4 Part 2) in an MP4 file: frame i has
// its top half in colours[i] (0xRRGGBB) and its bottom half black.
struct TestVideo {
  int width = 32;
  int height = 24;
  int fps = 10;
  std::vector<std::uint32_t> colours;
};

std::vector<std::uint8_t> encodeTestVideo(const TestVideo& video);

}  // namespace tk::testing
