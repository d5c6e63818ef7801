#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tk {

// One font file of a family, as a font manifest lists it.
struct FontFace {
  std::string family;
  int weight = 400;
  bool italic = false;
  std::filesystem::path file;
};

// The fonts text is shaped and drawn with: the app's own files (from its font
// manifest) first, then colour emoji, then the system's. Shared by the text
// measurer and the raster backend so both see the same faces.
class FontCollection {
 public:
  virtual ~FontCollection() = default;

  // Reads a manifest (JSON: {"fonts": [{"family", "weight", "style", "file"}]},
  // files relative to the manifest's folder or absolute). An entry may name an
  // "asset" instead of a "file": a relative path inside the app's staged asset
  // bundle, read under `assetRoot`; without a root (toolkit tests, benches)
  // such entries are left out. Fails with a clear message on a missing or
  // unreadable file.
  static std::shared_ptr<FontCollection> fromManifest(const std::filesystem::path& manifest,
                                                      const std::filesystem::path& assetRoot = {});
  // The given faces (tests), or none: system fonts only.
  static std::shared_ptr<FontCollection> fromFaces(std::vector<FontFace> faces);

  virtual const std::vector<FontFace>& faces() const = 0;
};

}  // namespace tk
