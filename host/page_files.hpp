#pragma once

#include <filesystem>

#include "host/page_server.hpp"

namespace host {

// What the page loads besides its own files: the asset bundle under "/assets",
// and the font files of the font manifest under "/fonts/<n>.<ext>" with their
// list at "/fonts/faces.json" ([{"family", "weight", "style", "url"}]), so the
// page draws text with the faces the toolkit measured it with. Faces named by
// their place in the bundle are found under `assetDirectory`; a face whose
// file is missing is left out.
void addPageFiles(PageServerOptions& options, const std::filesystem::path& fontManifest,
                  const std::filesystem::path& assetDirectory);

}  // namespace host
