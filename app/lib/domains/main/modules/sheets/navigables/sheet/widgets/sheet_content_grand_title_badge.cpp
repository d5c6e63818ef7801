/*
 * Draws a chapter label with an arrow icon, coloured by folder. Fill and ink come from two
 * parallel switches that must stay in step, so that each folder colour pairs a pale fill with a
 * dark ink. Build multiplies its sizes by the scale, which keeps the label's proportions.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title_badge.hpp"

#include <string>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

// The switch has no default, so compilers that warn about unhandled enumerators point here when a
// colour is added. A value outside the list gets the lavanda fill.
tk::Color SheetContentGrandTitleBadge::backgroundColor(FolderColor folderColor) {
  switch (folderColor) {
    case FolderColor::lavanda: return tk::Color(0xFFDDCEFF);
    case FolderColor::cucumber: return tk::Color(0xFFABF5BC);
    case FolderColor::mimosa: return tk::Color(0xFFFFE796);
    case FolderColor::evian: return tk::Color(0xFFCBD8FF);
    case FolderColor::pinky: return tk::Color(0xFFFED3FF);
    case FolderColor::mandarin: return tk::Color(0xFFFFC092);
  }
  return tk::Color(0xFFDDCEFF);
}

// Falls back to the lavanda ink, as the fill does, so an unlisted value still gets a matching
// pair.
tk::Color SheetContentGrandTitleBadge::foregroundColor(FolderColor folderColor) {
  switch (folderColor) {
    case FolderColor::lavanda: return tk::Color(0xFF371584);
    case FolderColor::cucumber: return tk::Color(0xFF0C561D);
    case FolderColor::mimosa: return tk::Color(0xFF5D4805);
    case FolderColor::evian: return tk::Color(0xFF072A60);
    case FolderColor::pinky: return tk::Color(0xFF59065A);
    case FolderColor::mandarin: return tk::Color(0xFF5C2A06);
  }
  return tk::Color(0xFF371584);
}

tk::WidgetPtr SheetContentGrandTitleBadge::build(tk::BuildContext&) const {
  const double s = _scale;
  const auto foreground = foregroundColor(_folderColor);
  // The explicit size replaces the one from the shared style. At scale 0.9 the text is 16.2, the
  // icon 14.4 and the corner radius 7.2.
  const auto style = CustomTextStyles::revisionNote(foreground, RevisionNoteFontSizeHelper::chapter).copyWith({.fontSize = 18 * s});
  return tk::Box({.padding = tk::EdgeInsets::symmetric(10 * s, 4 * s),
                  .color = backgroundColor(_folderColor),
                  .borderRadius = tk::BorderRadius::circular(8 * s)},
                 tk::Row({.mainAxisSize = tk::MainAxisSize::min, .spacing = 6 * s},
                         {tk::SvgPicture::asset(CustomImages::iconArrow(), {.width = 16 * s, .height = 16 * s, .color = foreground}),
                          tk::Text("Chap. " + std::to_string(_number), style)}));
}

}  // namespace quorvel
