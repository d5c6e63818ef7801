#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

enum class MarkdownLatexAlignment { start, center };

struct MarkdownLatexTextOptions {
  std::string data;  // Markdown with LaTeX formulas
  MarkdownLatexAlignment alignment = MarkdownLatexAlignment::start;
  std::optional<tk::TextStyle> mathStyle;  // over the paragraph style
  std::optional<tk::TextStyle> textStyle;  // paragraphs; the ambient style when not given
  bool shrinkWrap = false;  // only as tall as the content (inside a scrolling parent)
};

// A short Markdown text with mathematics (coach messages, quiz questions and
// answers, memo-card faces). Paragraphs take `textStyle` and the alignment;
// headings, lists, quotes and code have their own look over the ambient style.
// A paragraph without formulas is one rich text; in one with formulas the
// words and the formulas flow on shared baselines. Every formula is a `math`
// node scaled by 1.2 in a horizontally scrolling strip; a display formula
// takes a line of its own. Text always reaches the screen as text.
class MarkdownLatexText final : public tk::StatelessWidget {
 public:
  static constexpr double kMathScale = 1.2;

  explicit MarkdownLatexText(MarkdownLatexTextOptions options) : _options(std::move(options)) {}
  const MarkdownLatexTextOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  std::string describe() const override { return "\"" + _options.data + "\""; }

 private:
  MarkdownLatexTextOptions _options;
};

}  // namespace quorvel
