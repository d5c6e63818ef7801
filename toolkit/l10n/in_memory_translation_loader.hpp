#pragma once

#include <map>
#include <string>
#include <vector>

#include "toolkit/l10n/translation_loader.hpp"

namespace tk {

// Translation files held in memory, by language tag, for tests. Loading a tag
// without a file fails. Records the tags asked for.
class InMemoryTranslationLoader final : public TranslationLoader {
 public:
  InMemoryTranslationLoader() = default;
  explicit InMemoryTranslationLoader(std::map<std::string, std::string> files) : _files(std::move(files)) {}

  Future<std::string> load(const Locale& locale) override;

  void setFile(const std::string& tag, std::string text) { _files[tag] = std::move(text); }
  void removeFile(const std::string& tag) { _files.erase(tag); }
  [[nodiscard]] const std::vector<std::string>& requestedTags() const noexcept { return _requested; }

 private:
  std::map<std::string, std::string> _files;
  std::vector<std::string> _requested;
};

}  // namespace tk
