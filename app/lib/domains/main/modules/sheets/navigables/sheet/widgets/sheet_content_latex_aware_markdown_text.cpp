/*
 * Renders short Markdown in one text style. Bare TeX is wrapped first, the result is parsed into
 * elements, and the shared element renderer turns those into widgets. The parser and the renderer
 * get the same options.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/detail/sheet_content_element_renderer.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentLatexAwareMarkdownText::build(tk::BuildContext& context) const {
  auto style = _options.style;
  // The given style is merged onto the ambient one, so fields the caller leaves unset can come
  // from the surroundings.
  if (const auto* ambient = tk::DefaultTextStyle::maybeOf(context)) style = ambient->style().merge(style);
  sheet_content_render::RenderSettings settings;
  settings.small = true;
  settings.parserOptions = _options.extensionSet.value_or(sheetContentReadMarkdownExtensionSet());
  settings.styles.paragraph = style;
  // A given strong style is laid over the finished paragraph style, so this must follow the merge
  // with the ambient style.
  settings.styles.strong = _options.strongStyle ? style.merge(*_options.strongStyle)
                                                : style.copyWith({.fontWeight = tk::FontWeight::w700});
  settings.styles.underline = CustomTokens::textNormal(context);
  settings.styles.code = style;
  // Wrapping has to come before parsing, or the parser would not see the bare formulas as marked.
  // Parsing also reads the settings, so it must precede their move into the renderer.
  const auto elements =
      SheetMarkdownParser::parse(sheetContentMarkdownWithImplicitLatex(_options.text), settings.parserOptions);
  return sheet_content_render::ElementRenderer(context, std::move(settings)).body(elements);
}

}  // namespace quorvel
