/*
 * Builds the app's font collection from a list of faces or from a JSON manifest that describes
 * them. fromManifest reads the file, turns each entry of "fonts" into a FontFace and hands the
 * list to fromFaces, which creates the Pango collection. Errors from parsing or from fromFaces are
 * rethrown as std::runtime_error with the manifest's path added.
 */
#include "toolkit/text/font_collection.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "toolkit/base/json.hpp"
#include "toolkit/text/detail/pango_font_collection.hpp"

namespace tk {

namespace {

FontFace faceFromManifest(const nlohmann::json& entry, const std::filesystem::path& folder,
                          const std::filesystem::path& assetRoot) {
  FontFace face;
  face.family = entry.at("family").get<std::string>();
  face.weight = entry.value("weight", 400);
  const std::string style = entry.value("style", std::string("normal"));
  if (style != "normal" && style != "italic") throw std::runtime_error("unknown style \"" + style + "\"");
  face.italic = style == "italic";
  // An entry with both keys uses "asset" and ignores "file".
  if (entry.contains("asset")) {
    const std::filesystem::path asset = entry.at("asset").get<std::string>();
    // Judges the parts of the path as written: "fonts/../a.ttf" is refused, while "a..b.ttf"
    // passes.
    const bool climbs = std::any_of(asset.begin(), asset.end(), [](const auto& part) { return part == ".."; });
    if (asset.empty() || asset.is_absolute() || climbs) {
      throw std::runtime_error("asset \"" + asset.string() + "\" is not a path inside the bundle");
    }
    face.file = assetRoot / asset;
    return face;
  }
  const std::filesystem::path file = entry.at("file").get<std::string>();
  // Relative files start from the manifest's folder, not the working directory.
  face.file = file.is_absolute() ? file : folder / file;
  return face;
}

}  // namespace

std::shared_ptr<FontCollection> FontCollection::fromManifest(const std::filesystem::path& manifest,
                                                             const std::filesystem::path& assetRoot) {
  std::ifstream input(manifest);
  if (!input) throw std::runtime_error("font manifest not found: " + manifest.string());
  std::stringstream text;
  text << input.rdbuf();
  std::vector<FontFace> faces;
  try {
    const nlohmann::json document = nlohmann::json::parse(text.str());
    for (const nlohmann::json& entry : document.at("fonts")) {
      FontFace face = faceFromManifest(entry, manifest.parent_path(), assetRoot);
      // Without an asset root, asset entries are left out, but only after faceFromManifest has
      // checked them, so a malformed one still throws.
      if (!entry.contains("asset") || !assetRoot.empty()) faces.push_back(std::move(face));
    }
  } catch (const std::exception& error) {
    throw std::runtime_error("font manifest " + manifest.string() + " is not valid: " + error.what());
  }
  // Kept apart from the block above, so a failure to build the collection is not reported as an
  // invalid manifest.
  try {
    return fromFaces(std::move(faces));
  } catch (const std::exception& error) {
    throw std::runtime_error("font manifest " + manifest.string() + ": " + error.what());
  }
}

std::shared_ptr<FontCollection> FontCollection::fromFaces(std::vector<FontFace> faces) {
  return std::make_shared<detail::PangoFontCollection>(std::move(faces));
}

}  // namespace tk
