#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct FileImportButtonOptions {
  std::string text;  // already translated
  std::int64_t maxSizeMb = 0;  // 1 MB = 1,048,576 bytes
  // Gets the chosen PDF's local file, never one refused.
  std::function<void(std::filesystem::path)> onFilePicked;
};

// Lets the user choose one PDF with the system's document chooser (the
// provided `platform::plugins::DocumentPicker`) and hands it to the screen
// unless it is too large or has no local file, which a banner explains. A
// cancelled or failed pick is recorded as a non-fatal error and shows nothing.
class FileImportButton final : public tk::StatefulWidget {
 public:
  static constexpr std::uint64_t kBytesPerMb = 1'048'576;

  explicit FileImportButton(FileImportButtonOptions options) : _options(std::move(options)) {}
  const FileImportButtonOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;
  std::string describe() const override { return _options.text; }

 private:
  FileImportButtonOptions _options;
};

}  // namespace quorvel
