#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct LanguageButtonOptions {
  std::string label;  // already translated: the row label and the sheet title
  // The stored name of the current target language ("French", "Deutsch", …).
  std::optional<std::string> targetLanguageName;
  tk::Callback<void(const std::string& code)> onChanged;
};

// Picks the target language of generated content among the six languages:
// shows the current one's flag and code, opens a `ParametersSheet` on tap.
class LanguageButton final : public tk::StatelessWidget {
 public:
  explicit LanguageButton(LanguageButtonOptions options) : _options(std::move(options)) {}
  const LanguageButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // "🇫🇷 Fr" for French. A name matching no language shows a space and its first
  // two characters (code points) with the first in upper case: " Po" for
  // "Portuguese", " P" for "P"; no name, or an empty one, shows nothing.
  static std::string valueText(std::optional<std::string_view> targetLanguageName);

 private:
  LanguageButtonOptions _options;
};

}  // namespace quorvel
