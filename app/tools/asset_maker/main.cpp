// Makes the app's assets that no package holds, from the jobs the stager
// (scripts/stage_assets.py) writes:
//   quorvel-asset-maker JOBS.json
// JOBS is {"jobs": [{"out": path, "make": {"kind": ..., parameters}}]}; the
// parameters are those of the entry in assets/asset_sources.json, with each
// icon's "file" resolved. A "video" job writes its frames (frame_000.png, ...)
// into the folder "out" names; the stager encodes them.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <vips/vips8>

#include "app/tools/asset_maker/raster_writer.hpp"
#include "app/tools/asset_maker/svg_art.hpp"
#include "app/tools/asset_maker/vector_animation.hpp"
#include "toolkit/base/json.hpp"

namespace {

using Json = nlohmann::json;
using quorvel::tools::ArtFrame;
using quorvel::tools::RasterWriter;
using quorvel::tools::SvgArt;
using quorvel::tools::VectorAnimation;

std::string frameName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%03d.png", index);
  return name;
}

void run(const Json& job) {
  const std::filesystem::path out = job.at("out").get<std::string>();
  const Json& make = job.at("make");
  const std::string kind = make.at("kind").get<std::string>();
  if (kind == "illustration") {
    RasterWriter::save(SvgArt::illustration(make), out);
  } else if (kind == "portrait") {
    RasterWriter::save(SvgArt::portrait(make), out);
  } else if (kind == "folder_background") {
    RasterWriter::save(SvgArt::folderBackground(make), out);
  } else if (kind == "pattern") {
    RasterWriter::save(SvgArt::pattern(make), out);
  } else if (kind == "animated") {
    const int count = make.at("frames").get<int>();
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) {
      const ArtFrame frame{static_cast<double>(i) / count};
      frames.push_back(SvgArt::illustration(make, &frame));
    }
    RasterWriter::saveAnimation(frames, make.at("delay").get<int>(), out);
  } else if (kind == "vector_animation") {
    RasterWriter::saveText(VectorAnimation::make(make).dump() + "\n", out);
  } else if (kind == "video") {
    const int count = make.at("frames").get<int>();
    std::filesystem::create_directories(out);
    for (int i = 0; i < count; ++i) {
      RasterWriter::save(SvgArt::logoFrame(make, count > 1 ? static_cast<double>(i) / (count - 1) : 1),
                         out / frameName(i));
    }
  } else {
    throw std::runtime_error("unknown kind \"" + kind + "\"");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s JOBS.json\n", argv[0]);
    return 2;
  }
  if (VIPS_INIT(argv[0]) != 0) {
    std::fprintf(stderr, "libvips did not start: %s\n", vips_error_buffer());
    return 1;
  }
  int failures = 0;
  try {
    std::ifstream input(argv[1]);
    if (!input) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::stringstream text;
    text << input.rdbuf();
    const Json document = Json::parse(text.str());
    for (const Json& job : document.at("jobs")) {
      try {
        run(job);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", job.value("out", std::string("?")).c_str(), error.what());
        ++failures;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    ++failures;
  }
  vips_shutdown();
  // librsvg draws text through cairo and fontconfig, whose caches live for the process.
  cairo_debug_reset_static_data();
  FcFini();
  return failures == 0 ? 0 : 1;
}
