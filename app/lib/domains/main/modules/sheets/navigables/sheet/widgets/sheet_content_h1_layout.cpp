/*
 * Pairs a shared title size with the theme's main text colour, which is read from the context at
 * each call.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_h1_layout.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {

tk::TextStyle SheetContentH1Layout::textStyle(tk::BuildContext& context) {
  return CustomTextStyles::title(
      {.color = CustomTokens::textNormal(context), .fontSize = TitleFontSizeHelper::level3_extrabold});
}

}  // namespace quorvel
