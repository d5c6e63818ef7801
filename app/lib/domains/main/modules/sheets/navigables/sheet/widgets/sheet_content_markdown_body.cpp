/*
 * Parses a whole Markdown string on each build and hands the elements to one renderer, which draws
 * them together as a body.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_body.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/detail/sheet_content_element_renderer.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentMarkdownBody::build(tk::BuildContext& context) const {
  sheet_content_render::RenderSettings settings;
  settings.styles = SheetContentReadMarkdownStyles::styleSheet(context, _folderColor);
  settings.folderColor = _folderColor;
  settings.resolver = _resolver;
  // The renderer gets the same options as the parse below, so both follow one set of syntax rules.
  settings.parserOptions = _extensionSet;
  const auto elements = SheetMarkdownParser::parse(_markdown, _extensionSet);
  return sheet_content_render::ElementRenderer(context, std::move(settings)).body(elements);
}

}  // namespace quorvel
