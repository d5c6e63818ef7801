#pragma once

#include <filesystem>

#include "toolkit/l10n/translation_loader.hpp"

namespace tk {

// Reads `<directory>/<language tag>.json` (fr-FR.json, fr-CH.json, en.json...)
// on a worker.
class TranslationFileLoader final : public TranslationLoader {
 public:
  explicit TranslationFileLoader(std::filesystem::path directory) : _directory(std::move(directory)) {}

  Future<std::string> load(const Locale& locale) override;
  [[nodiscard]] std::filesystem::path pathOf(const Locale& locale) const;

 private:
  std::filesystem::path _directory;
};

}  // namespace tk
