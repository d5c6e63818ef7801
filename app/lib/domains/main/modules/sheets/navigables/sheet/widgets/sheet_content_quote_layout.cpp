/*
 * Holds the quote card's styles in one place, so the card and its author line share them. Each
 * method starts from theme colours read through the context, so the results belong to that
 * context's theme and should be fetched at build time.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_layout.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {

tk::TextStyle SheetContentQuoteLayout::quoteTextStyle(tk::BuildContext& context) {
  return CustomTextStyles::body({.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::M_regular})
      .copyWith({.fontFamily = std::string(CustomTextStyles::kFuzzyBubbles),
                 .fontSize = 14.0,
                 .fontWeight = tk::FontWeight::w700,
                 .height = 20.0 / 14.0});
}

tk::TextStyle SheetContentQuoteLayout::authorTextStyle(tk::BuildContext& context) {
  return CustomTextStyles::body({.color = CustomTokens::textLower(context), .fontSize = BodyFontSizeHelper::S_semi_bold})
      .copyWith({.fontWeight = tk::FontWeight::w600, .height = 1.3});
}

tk::BoxOptions SheetContentQuoteLayout::decoration(tk::BuildContext& context) {
  return {.color = CustomTokens::layoutDeep(context),
          .border = tk::Border{.left = tk::BorderSide{CustomTokens::borderMedium(context), 4}},
          .borderRadius = tk::BorderRadius::circular(8)};
}

}  // namespace quorvel
