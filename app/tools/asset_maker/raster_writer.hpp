#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::tools {

// Renders SVG documents with libvips and saves them in the format the file's
// extension names (.webp, .png, .gif). Each file is written beside its final
// name and renamed, so an interrupted run leaves no half-written asset.
class RasterWriter {
 public:
  RasterWriter() = delete;

  static void save(const std::string& svg, const std::filesystem::path& out);
  // One frame per document, each shown `delayMs`, looping forever.
  static void saveAnimation(const std::vector<std::string>& frames, int delayMs, const std::filesystem::path& out);
  static void saveText(const std::string& text, const std::filesystem::path& out);
};

}  // namespace quorvel::tools
