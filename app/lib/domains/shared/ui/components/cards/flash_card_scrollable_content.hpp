#pragma once

#include <string>

#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct FlashCardScrollableContentOptions {
  std::string text;  // Markdown with maths
  tk::TextStyle textStyle;
  tk::TextStyle mathStyle;
  MarkdownLatexAlignment alignment = MarkdownLatexAlignment::center;
  bool isActive = true;  // false: the text is hidden, and so is the hint
  tk::EdgeInsets insets;
};

// The text of a memo-card face: a short text sits in the middle, a long one
// scrolls, with a small hint at the right edge while more than
// kScrollHintSlack of it lies below.
class FlashCardScrollableContent final : public tk::StatefulWidget {
 public:
  static constexpr double kScrollHintSlack = 2;

  explicit FlashCardScrollableContent(FlashCardScrollableContentOptions options) : _options(std::move(options)) {}
  const FlashCardScrollableContentOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // Whether the hint is wanted at this scroll offset.
  static bool wantsScrollHint(double maxScrollExtent, double offset) {
    return maxScrollExtent > 0 && maxScrollExtent - kScrollHintSlack > offset;
  }

 private:
  FlashCardScrollableContentOptions _options;
};

}  // namespace quorvel
