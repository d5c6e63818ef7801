#pragma once

#include <filesystem>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct FileImportedButtonOptions {
  std::filesystem::path file;
  tk::VoidCallback onRemove;
};

// A picked document, by its file name, with a cross; a tap anywhere removes it.
class FileImportedButton final : public tk::StatelessWidget {
 public:
  explicit FileImportedButton(FileImportedButtonOptions options) : _options(std::move(options)) {}
  const FileImportedButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  FileImportedButtonOptions _options;
};

}  // namespace quorvel
