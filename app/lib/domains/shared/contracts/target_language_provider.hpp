#pragma once

#include <optional>

#include "app/lib/domains/shared/enums/language.hpp"

namespace quorvel {

// The generated-content language the user chose, as the app state keeps it;
// nothing when none is chosen or the kept name matches no language.
class TargetLanguageProvider {
 public:
  virtual ~TargetLanguageProvider() = default;
  [[nodiscard]] virtual std::optional<Language> targetLanguage() const = 0;
};

}  // namespace quorvel
