/*
 * Gathers the read view's text styles and colours into one sheet for the renderer. `styleSheet()`
 * calls the single-style methods and borrows two styles from other layout classes; the folder
 * colour affects only section titles and the highlight behind strong text.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_markdown_styles.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_h1_layout.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {

tk::TextStyle SheetContentReadMarkdownStyles::paragraphTextStyle(tk::BuildContext& context) {
  return CustomTextStyles::revisionNote(CustomTokens::textModerate(context), RevisionNoteFontSizeHelper::paragraph);
}

tk::Color SheetContentReadMarkdownStyles::sectionColor(FolderColor folderColor) {
  // Without a default case, the compiler can warn when a new folder colour is not handled.
  switch (folderColor) {
    case FolderColor::lavanda: return tk::Color(0xFF9C7EE0);
    case FolderColor::cucumber: return tk::Color(0xFF6ACF82);
    case FolderColor::mimosa: return tk::Color(0xFFDFBC4A);
    case FolderColor::evian: return tk::Color(0xFF81A5DC);
    case FolderColor::pinky: return tk::Color(0xFFE58EE6);
    case FolderColor::mandarin: return tk::Color(0xFFFFA360);
  }
  // Reached only for a value outside the enumerators; it gives the same colour as lavanda.
  return tk::Color(0xFF9C7EE0);
}

tk::TextStyle SheetContentReadMarkdownStyles::h2TextStyle(tk::BuildContext& context,
                                                          std::optional<FolderColor> folderColor) {
  // With no folder colour the title takes the paragraph's text colour.
  const auto color = folderColor ? sectionColor(*folderColor) : CustomTokens::textModerate(context);
  return CustomTextStyles::revisionNote(color, RevisionNoteFontSizeHelper::h2);
}

tk::TextStyle SheetContentReadMarkdownStyles::h3TextStyle(tk::BuildContext& context) {
  return CustomTextStyles::revisionNote(CustomTokens::textModerate(context), RevisionNoteFontSizeHelper::h3);
}

tk::TextStyle SheetContentReadMarkdownStyles::codeBlockTextStyle(tk::BuildContext& context) {
  // "Menlo" is DejaVu Sans Mono in the app's fonts; Pango falls back to a
  // monospace face where it is missing.
  return tk::TextStyle{.fontFamily = std::string("Menlo"),
                       .fontSize = 15.0,
                       .color = CustomTokens::textModerate(context)};
}

SheetContentReadMarkdownStyleSheet SheetContentReadMarkdownStyles::styleSheet(tk::BuildContext& context,
                                                                              std::optional<FolderColor> folderColor) {
  SheetContentReadMarkdownStyleSheet sheet;
  sheet.paragraph = paragraphTextStyle(context);
  // Heading styles are shifted by one level from here: the `h2` slot takes the H1 layout's style,
  // `h3` takes `h2TextStyle` and `h4` takes `h3TextStyle`. Changing one of those methods therefore
  // restyles the tag one level below its name.
  sheet.h2 = SheetContentH1Layout::textStyle(context);
  sheet.h3 = h2TextStyle(context, folderColor);
  sheet.h4 = h3TextStyle(context);
  sheet.otherHeading = CustomTextStyles::title(
      {.color = CustomTokens::textNormal(context), .fontSize = TitleFontSizeHelper::level4_bold});
  sheet.blockquote = SheetContentBlockquoteLayout::textStyle(context);
  sheet.code = codeBlockTextStyle(context);
  // Strong text needs some highlight, so a missing folder colour falls back to lavanda here,
  // unlike in section titles.
  sheet.strongHighlight = tk::Color(strongHighlightBackground(folderColor.value_or(FolderColor::lavanda)));
  // Built from `paragraph` and `strongHighlight`, so both must be set before this line.
  sheet.strong = sheet.paragraph.copyWith({.fontWeight = tk::FontWeight::w700, .backgroundColor = sheet.strongHighlight});
  sheet.underline = CustomTokens::textNormal(context);
  sheet.ruleColor = CustomTokens::borderLow(context);
  return sheet;
}

}  // namespace quorvel
