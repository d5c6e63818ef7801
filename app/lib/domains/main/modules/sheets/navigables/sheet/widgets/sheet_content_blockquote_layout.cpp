/*
 * Supplies the text style and the box decoration of a blockquote card. Both functions are static
 * and keep no state, and theme colours are looked up through the given context at each call.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_layout.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {

tk::TextStyle SheetContentBlockquoteLayout::textStyle(tk::BuildContext& context) {
  // Weight and line height are laid over the shared body style, whose other fields stay as they
  // are.
  return CustomTextStyles::body({.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::L_medium})
      .copyWith({.fontWeight = tk::FontWeight::w500, .height = 1.4});
}

tk::BoxOptions SheetContentBlockquoteLayout::decoration(tk::BuildContext& context) {
  return {.color = CustomTokens::layoutSurfaceMedium(context),
          .border = tk::Border::all(CustomTokens::borderMedium(context)),
          .borderRadius = tk::BorderRadius::circular(8)};
}

}  // namespace quorvel
