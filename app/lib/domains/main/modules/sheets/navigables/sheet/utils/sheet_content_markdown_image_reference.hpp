#pragma once

#include <optional>
#include <string>

namespace quorvel {

// An image destination read: the path without brackets, percent-encoding and
// size suffix, and the suffix's width and height when it gives them.
struct SheetContentMarkdownImageReference {
  std::string path;
  std::optional<double> width;
  std::optional<double> height;
  friend bool operator==(const SheetContentMarkdownImageReference&, const SheetContentMarkdownImageReference&) = default;
};

// An image's expected size in logical pixels.
struct SheetContentImageExpectedSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const SheetContentImageExpectedSize&, const SheetContentImageExpectedSize&) = default;
};

}  // namespace quorvel
