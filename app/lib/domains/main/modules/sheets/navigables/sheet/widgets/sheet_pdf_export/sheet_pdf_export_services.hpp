#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/http/http_client.hpp"
#include "platform/plugins/print_service.hpp"
#include "platform/plugins/save_dialog.hpp"
#include "platform/plugins/share_sheet.hpp"
#include "toolkit/ui/math_typesetter.hpp"

namespace quorvel {

// What the export screen reaches of the platform, provided to the tree by
// the app's composition. Any of them may be missing: its action is then
// unavailable (images, formula images, print, share or save).
struct SheetPdfExportServices {
  std::filesystem::path temporaryRoot = std::filesystem::temp_directory_path();
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<platform::plugins::PrintService> print;
  std::shared_ptr<platform::plugins::ShareSheet> share;
  std::shared_ptr<platform::plugins::SaveDialog> saveDialog;
  tk::MathTypesetter* typesetter = nullptr;  // the app's, which outlives the screen
  // The app's font files (its font manifest's): the export's text is shaped
  // with them beside the system's fonts.
  std::vector<std::filesystem::path> fontFiles;
};

}  // namespace quorvel
