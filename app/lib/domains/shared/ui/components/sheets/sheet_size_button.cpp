/*
 * Shows the current sheet size in a select button and opens a sheet of the sizes on tap. Enum
 * names link the parts: they form the translation keys, serve as the item values and are turned
 * back into a SheetSize when a row is chosen. The size belongs to the owner, who hears of a choice
 * through onChanged and must rebuild the button with it for the shown text to change.
 */
#include "app/lib/domains/shared/ui/components/sheets/sheet_size_button.hpp"

#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet.hpp"
#include "app/lib/domains/shared/ui/components/sheets/select_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// "sheet_size_small_title" and its siblings.
std::string sheetSizeKey(SheetSize size, std::string_view suffix) {
  // Each size needs three translations, with the suffixes "title_short", "title" and "desc". A new
  // enum value or a renamed one therefore needs matching keys: small with "title_short" reads
  // "sheet_size_small_title_short".
  return "sheet_size_" + std::string(enumName(size)) + "_" + std::string(suffix);
}

}  // namespace

tk::WidgetPtr SheetSizeButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const std::string title = tk::tr(context, "sheet_size_title");
  const tk::WidgetPtr value =
      tk::Text(tk::tr(context, sheetSizeKey(o.size, "title_short")),
               CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::M_bold}));
  // The items are translated during the build and then moved into the tap handler, so the sheet
  // shows the texts of the last build.
  std::vector<ParametersSheetItem> items;
  for (SheetSize each : enumValues<SheetSize>()) {
    // The value must be the enum name, as both the initial selection and sheetSizeFromName below
    // depend on it.
    items.push_back({.title = tk::tr(context, sheetSizeKey(each, "title")),
                     .value = std::string(enumName(each)),
                     .subtitle = tk::tr(context, sheetSizeKey(each, "desc"))});
  }
  return SelectButton({
      .label = title,
      .value = value,
      // The sheet opens from this button's own place in the tree, which outlives its taps.
      .onTap =
          [title, items = std::move(items), size = o.size, onChanged = o.onChanged, &context] {
            tk::HapticFeedback::mediumImpact();
            // The sheet's own bool result is not used; choices arrive through onSelect while it is
            // open.
            tk::spawn(tk::showModalBottomSheet<bool>(
                context,
                {.builder =
                     [title, items, initial = std::string(enumName(size)), onChanged](tk::BuildContext&) {
                       // The size was captured at build time, so a sheet opened after a change
                       // starts on the new size once the button has been rebuilt.
                       return tk::WidgetPtr(ParametersSheet({.title = title,
                                                             .items = items,
                                                             .initialValue = initial,
                                                             .onSelect =
                                                                 [onChanged](const std::string& name) {
                                                                   // A name that matches no size is dropped, so
                                                                   // onChanged receives real enum values.
                                                                   const auto chosen = sheetSizeFromName(name);
                                                                   if (chosen && onChanged) onChanged(*chosen);
                                                                 },
                                                             .horizontalPadding = 20}));
                     },
                 .isScrollControlled = true,
                 .shape = tk::BorderRadius::vertical(tk::Radius::circular(24))}));
          },
  });
}

}  // namespace quorvel
