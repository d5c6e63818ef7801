#pragma once

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A blockquote's content, written back as Markdown and shown by the small
// Markdown view in the blockquote style.
class SheetContentBlockquoteMarkdownContent final : public tk::StatelessWidget {
 public:
  SheetContentBlockquoteMarkdownContent(SheetMarkdownElement element, tk::TextStyle style,
                                        SheetMarkdownParserOptions extensionSet)
      : _element(std::move(element)), _style(std::move(style)), _extensionSet(extensionSet) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetMarkdownElement _element;
  tk::TextStyle _style;
  SheetMarkdownParserOptions _extensionSet;
};

}  // namespace quorvel
