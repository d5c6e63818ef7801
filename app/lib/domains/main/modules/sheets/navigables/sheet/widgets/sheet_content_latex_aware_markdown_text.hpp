#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetContentLatexAwareMarkdownTextOptions {
  std::string text;
  tk::TextStyle style;
  std::optional<tk::TextStyle> strongStyle;  // the text style in weight 700 when not given
  std::optional<SheetMarkdownParserOptions> extensionSet;  // the read side's when not given
};

// Short sheet Markdown (titles, table cells, blockquotes, the editor's
// formula paragraphs) with bare TeX wrapped and formulas typeset in the text
// style; no space around its blocks, only as big as its content.
class SheetContentLatexAwareMarkdownText final : public tk::StatelessWidget {
 public:
  explicit SheetContentLatexAwareMarkdownText(SheetContentLatexAwareMarkdownTextOptions options)
      : _options(std::move(options)) {}
  const SheetContentLatexAwareMarkdownTextOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  std::string describe() const override { return "\"" + _options.text + "\""; }

 private:
  SheetContentLatexAwareMarkdownTextOptions _options;
};

}  // namespace quorvel
