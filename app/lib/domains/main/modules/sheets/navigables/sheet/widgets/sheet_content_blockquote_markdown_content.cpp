/*
 * Turns a parsed blockquote element back into Markdown text, passes that through the
 * implicit-LaTeX step and hands the result to the LaTeX-aware text view. The order is fixed, as
 * the LaTeX step takes the Markdown text and not the element.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_markdown_content.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_blockquote_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentBlockquoteMarkdownContent::build(tk::BuildContext&) const {
  return SheetContentLatexAwareMarkdownText(
      {.text = sheetContentMarkdownWithImplicitLatex(sheetContentMarkdownFromBlockquoteElement(_element)),
       .style = _style,
       .extensionSet = _extensionSet});
}

}  // namespace quorvel
