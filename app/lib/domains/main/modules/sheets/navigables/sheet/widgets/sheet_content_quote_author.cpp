/*
 * Picks the text to show, the trimmed author first and then the placeholder, and draws it or
 * collapses to nothing.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_author.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_layout.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentQuoteAuthor::build(tk::BuildContext& context) const {
  std::string text(sheet_content_text::trim(_author));
  // The placeholder is used as given, without trimming; a missing one becomes empty and is caught
  // by the next check.
  if (text.empty()) text = _placeholder.value_or("");
  if (text.empty()) return tk::SizedBox::shrink();
  return tk::Align({.alignment = tk::Alignment::centerRight()},
                   tk::Text(text, SheetContentQuoteLayout::authorTextStyle(context), {.textAlign = tk::TextAlign::right}));
}

}  // namespace quorvel
