/*
 * Draws the chapter button as a floating round button with the list icon, passing the visibility
 * flag and the tap callback on unchanged. A hidden button is still built; the round button handles
 * the flag.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_navigation_button.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_floating_round_button.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentChapterNavigationButton::build(tk::BuildContext&) const {
  return SheetFloatingRoundButton({.visible = _visible,
                                   .icon = CustomImages::iconList(),
                                   .semanticsKey = "sheet_content_chapter_navigation_button",
                                   .onTap = _onTap});
}

}  // namespace quorvel
