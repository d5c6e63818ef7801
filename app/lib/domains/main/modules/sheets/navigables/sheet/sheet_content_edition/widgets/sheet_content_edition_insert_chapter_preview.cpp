/*
 * Builds a small fixed-colour pill holding an arrow and the label "Chap", with no state and no use
 * of the build context.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_chapter_preview.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/ui/typography/revision_note_font_size_helper.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentEditionInsertChapterPreview::build(tk::BuildContext&) const {
  // The helper supplies the colour and base style; the size and weight set below replace its own.
  tk::TextStyle style = CustomTextStyles::revisionNote(tk::Color(0xFF371584), RevisionNoteFontSizeHelper::chapter);
  style.fontSize = 10.44;
  style.fontWeight = tk::FontWeight::w800;
  // Only the height is fixed: the row shrinks to its content, so the width follows the text plus 6
  // of padding on each side. The height, 20.874, is exactly twice the arrow's 10.437, and the row
  // centres both children in it.
  return tk::Box({.height = kHeight,
                  .padding = tk::EdgeInsets::symmetric(6, 0),
                  .color = tk::Color(0xFFDDCEFF),
                  .borderRadius = tk::BorderRadius::circular(6)},
                 tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::center,
                          .mainAxisSize = tk::MainAxisSize::min,
                          .spacing = 2},
                         {tk::SvgPicture::asset(CustomImages::sheetContentInsertChapterArrow(),
                                                {.width = kArrowSize, .height = kArrowSize}),
                          tk::Text("Chap", style)}));
}

}  // namespace quorvel
