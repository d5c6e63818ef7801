/*
 * Shows the target language as a short text in a select button and opens a sheet of all languages
 * on tap. The current language arrives as a stored name, while the sheet works with language
 * codes, so the name is looked up among the enum values both for the shown text and for the
 * sheet's first selection. A choice goes back to the owner as a code through onChanged; the button
 * itself stores nothing.
 */
#include "app/lib/domains/shared/ui/components/sheets/language_button.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "app/lib/domains/shared/enums/language.hpp"
#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet.hpp"
#include "app/lib/domains/shared/ui/components/sheets/select_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// The match is exact, case included, and no name or an unknown one gives nullopt, which callers
// must handle.
std::optional<Language> languageNamed(std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  for (Language language : enumValues<Language>()) {
    if (targetName(language) == *name) return language;
  }
  return std::nullopt;
}

// The first `count` code points of UTF-8 text, the first one in upper case;
// a malformed sequence counts as one replacement character.
std::string capitalizedPrefix(std::string_view text, int count) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  // Stops at whichever comes first, the count or the end of the text, so a short text comes back
  // whole.
  for (int taken = 0; taken < count && i < length; ++taken) {
    UChar32 c = 0;
    // Reads one whole sequence and moves i past it, so a multi-byte character is not cut in half.
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    // Maps one code point to one code point, so the count does not grow: "ß", whose full upper
    // case is two letters, stays as it is.
    if (taken == 0) c = u_toupper(c);
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t written = 0;
    // The unchecked append fits here because c is a valid code point, at most U8_MAX_LENGTH bytes
    // long.
    U8_APPEND_UNSAFE(buffer, written, c);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(written));
  }
  return out;
}

}  // namespace

std::string LanguageButton::valueText(std::optional<std::string_view> targetLanguageName) {
  if (const auto language = languageNamed(targetLanguageName)) {
    return std::string(flag(*language)) + " " + capitalizedPrefix(code(*language), 2);
  }
  // Without this test an empty name would show as a lone space, since the separator is added
  // before the prefix.
  if (!targetLanguageName || targetLanguageName->empty()) return {};
  return " " + capitalizedPrefix(*targetLanguageName, 2);
}

tk::WidgetPtr LanguageButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const tk::WidgetPtr value =
      tk::Text(valueText(o.targetLanguageName),
               CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::M_bold}));
  return SelectButton({
      .label = o.label,
      .value = value,
      .onTap =
          [label = o.label, name = o.targetLanguageName, onChanged = o.onChanged, &context] {
            // The select button gives no haptic, so the tap handler does.
            tk::HapticFeedback::mediumImpact();
            std::vector<ParametersSheetItem> items;
            for (Language language : enumValues<Language>()) {
              items.push_back({.leading = std::string(flag(language)),
                               .title = std::string(targetName(language)),
                               .value = std::string(code(language))});
            }
            std::optional<std::string> initial;
            // The sheet compares against item values, which are codes, so the name has to be
            // turned into a code first. With an unknown name the optional stays empty and no row
            // is marked.
            if (const auto current = languageNamed(name)) initial = std::string(code(*current));
            // The builder owns copies of the label, items and callback, so it does not depend on
            // this button's options once the sheet is open. The context is held by reference and
            // must still be valid at the tap.
            tk::spawn(tk::showModalBottomSheet<bool>(
                          context,
                          {.builder =
                               [label, items = std::move(items), initial, onChanged](tk::BuildContext&) {
                                 return tk::WidgetPtr(ParametersSheet({.title = label,
                                                                       .items = items,
                                                                       .initialValue = initial,
                                                                       .onSelect =
                                                                           [onChanged](const std::string& code) {
                                                                             if (onChanged) onChanged(code);
                                                                           },
                                                                       .horizontalPadding = 16}));
                               },
                           .isScrollControlled = true,
                           .shape = tk::BorderRadius::vertical(tk::Radius::circular(24))}));
          },
  });
}

}  // namespace quorvel
