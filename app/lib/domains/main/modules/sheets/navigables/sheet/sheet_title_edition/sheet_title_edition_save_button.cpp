/*
 * Passes its options on to a full-width ClassicButton of fixed height, adding its own colours in
 * the dark theme alone.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_save_button.hpp"

#include <optional>

#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

namespace sheet_title_edition_save_button_detail {

// Fill and text colour are applied together; changing one means checking its contrast with the
// other.
constexpr tk::Color kDarkThemeFill{0xFFFBFAF8};
constexpr tk::Color kDarkThemeText{0xFF161614};

}  // namespace sheet_title_edition_save_button_detail

tk::WidgetPtr SheetTitleEditionSaveButton::build(tk::BuildContext& context) const {
  namespace detail = sheet_title_edition_save_button_detail;
  // In other themes both optionals stay empty, which leaves the colours to ClassicButton.
  const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
  return tk::WidgetPtr(ClassicButton({
      .type = ClassicButtonType::primary,
      .text = _options.textKey,
      .isLoading = _options.isLoading,
      .isEnabled = _options.isEnabled,
      .isExpanded = true,
      .height = kHeight,
      .textColor = dark ? std::optional(detail::kDarkThemeText) : std::nullopt,
      .backgroundColor = dark ? std::optional(detail::kDarkThemeFill) : std::nullopt,
      .onPressed = _options.onTap,
  }));
}

}  // namespace quorvel
