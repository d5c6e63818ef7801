/*
 * Adds the asset directory and the manifest's font files to the page server's options, and builds
 * the JSON list that tells the page which faces exist. Entries that cannot be used are skipped, so
 * the list names just the files that were added.
 */
#include "host/page_files.hpp"

#include <fstream>
#include <string>

#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace host {

void addPageFiles(PageServerOptions& options, const std::filesystem::path& fontManifest,
                  const std::filesystem::path& assetDirectory) {
  std::error_code error;
  // With an error code, a path that cannot be examined counts as no directory instead of throwing.
  if (!assetDirectory.empty() && std::filesystem::is_directory(assetDirectory, error)) {
    options.mounts["/assets"] = assetDirectory;
  }
  nlohmann::json faces = nlohmann::json::array();
  std::ifstream in(fontManifest);
  // Parsing without exceptions turns a missing or broken manifest into a discarded value, which
  // fails the object check below.
  const auto manifest = nlohmann::json::parse(in, nullptr, false);
  if (manifest.is_object() && manifest.contains("fonts") && manifest["fonts"].is_array()) {
    int index = 0;
    for (const auto& font : manifest["fonts"]) {
      if (!font.is_object() || !font.contains("family")) continue;
      std::filesystem::path file;
      if (font.contains("file") && font["file"].is_string()) {
        file = font["file"].get<std::string>();
      } else if (font.contains("asset") && font["asset"].is_string()) {
        file = assetDirectory / font["asset"].get<std::string>();
      }
      if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        tk::Log::console("[page] font file missing: {}", file.string());
        continue;
      }
      // The index grows only for faces kept: if the second of three is missing, the others become
      // 0 and 1.
      const std::string url = "/fonts/" + std::to_string(index++) + file.extension().string();
      options.files[url] = file;
      faces.push_back({{"family", font["family"]},
                       {"weight", font.value("weight", 400)},
                       {"style", font.value("style", std::string("normal"))},
                       {"url", url}});
    }
  } else {
    tk::Log::console("[page] no font manifest at {}", fontManifest.string());
  }
  // Set even without a manifest; the list is then an empty array.
  options.documents["/fonts/faces.json"] = {"application/json", faces.dump()};
}

}  // namespace host
