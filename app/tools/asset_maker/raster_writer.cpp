/*
 * Turns SVG text into pixels with libvips and writes the result as a still image, an animation or
 * plain text. Both kinds of image end in write(), which picks the encoder from the extension,
 * while saveText() follows the same steps for strings. The data goes to a partial file first and
 * the rename comes last, so a failed write throws before the final name is touched.
 */
#include "app/tools/asset_maker/raster_writer.hpp"

#include <fstream>
#include <stdexcept>

#include <vips/vips8>

namespace quorvel::tools {

namespace {

// Staying in the target's directory keeps the rename within one file system, where it can replace
// an old file in one step.
std::filesystem::path partialPath(const std::filesystem::path& out) {
  return out.parent_path() / (".partial-" + out.filename().string());
}

vips::VImage rendered(const std::string& svg) {
  // svgload reads the buffer lazily: take the pixels before it goes.
  return vips::VImage::new_from_buffer(svg.data(), svg.size(), "").copy_memory();
}

void write(const vips::VImage& image, const std::filesystem::path& out) {
  const std::string extension = out.extension().string();
  const std::filesystem::path partial = partialPath(out);
  if (extension == ".webp") {
    image.webpsave(partial.c_str(), vips::VImage::option()->set("Q", 90)->set("strip", true));
  } else if (extension == ".png") {
    image.pngsave(partial.c_str(), vips::VImage::option()->set("strip", true));
  } else if (extension == ".gif") {
    image.gifsave(partial.c_str(), vips::VImage::option()->set("strip", true));
  } else {
    throw std::runtime_error("no raster format for " + out.string());
  }
  std::filesystem::rename(partial, out);
}

}  // namespace

void RasterWriter::save(const std::string& svg, const std::filesystem::path& out) { write(rendered(svg), out); }

void RasterWriter::saveAnimation(const std::vector<std::string>& frames, int delayMs,
                                 const std::filesystem::path& out) {
  if (frames.empty()) throw std::runtime_error("an animation needs frames: " + out.string());
  std::vector<vips::VImage> pages;
  for (const std::string& svg : frames) pages.push_back(rendered(svg));
  // Frames must share one size: the first one's height decides where the strip is cut into pages.
  const int pageHeight = pages.front().height();
  // Multi-page images are one tall strip with the page height and delays attached.
  vips::VImage strip = vips::VImage::arrayjoin(pages, vips::VImage::option()->set("across", 1)).copy();
  strip.set("page-height", pageHeight);
  strip.set("delay", std::vector<int>(frames.size(), delayMs));
  strip.set("loop", 0);
  write(strip, out);
}

void RasterWriter::saveText(const std::string& text, const std::filesystem::path& out) {
  const std::filesystem::path partial = partialPath(out);
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << text;
    // A failed open or write leaves the stream in a failed state, so this one check after the
    // flush catches both.
    if (!file.flush()) throw std::runtime_error("cannot write " + partial.string());
  }
  // The inner block has closed the file by now, so the rename moves a finished one.
  std::filesystem::rename(partial, out);
}

}  // namespace quorvel::tools
