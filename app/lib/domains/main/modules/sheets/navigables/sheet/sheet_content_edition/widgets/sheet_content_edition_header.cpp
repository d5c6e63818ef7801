/*
 * Lays out the editor's top bar purely from the options it receives. Taps go straight to the
 * caller's callbacks, and the bar shows a new undo, redo or saving state only when it is built
 * again with new options.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header_history_button.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/rounded_little_icon_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentEditionHeader::build(tk::BuildContext& context) const {
  // The undo and redo callbacks are passed on together with their flags, and the history button
  // drops the callback when its flag is false, so the caller need not clear it. The saving flag
  // reaches the save button alone.
  const auto& o = _options;
  // The coloured box wraps the safe area, not the reverse, so the background also fills the top
  // inset. The spacer takes the free width, holding back at the left and the other three at the
  // right.
  return tk::Box(
      {.padding = tk::EdgeInsets::fromLTRB(20, 12, 20, 12),
       .color = CustomTokens::layoutNormal(context),
       .border = tk::Border{.bottom = tk::BorderSide{CustomTokens::borderLow(context), 1}}},
      tk::SafeArea(
          {.bottom = false},
          tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::center},
                  {RoundedLittleIconButton({.icon = CustomImages::iconArrowBack(),
                                            .iconColor = CustomTokens::iconNormal(context),
                                            .backgroundColor = tk::Color(0x00000000),
                                            .borderColor = CustomTokens::borderMedium(context),
                                            .onTap = o.onBack}),
                   tk::Spacer(),
                   SheetContentEditionHeaderHistoryButton("undo", "sheet_content_edition_undo", o.canUndo, o.onUndo),
                   tk::SizedBox({.width = 8}),
                   SheetContentEditionHeaderHistoryButton("redo", "sheet_content_edition_redo", o.canRedo, o.onRedo),
                   tk::SizedBox({.width = 12}),
                   ClassicButton({.text = "misc_save",
                                  .isLoading = o.isSaving,
                                  .isExpanded = false,
                                  .height = 40,
                                  .onPressed = o.onSave})})));
}

}  // namespace quorvel
