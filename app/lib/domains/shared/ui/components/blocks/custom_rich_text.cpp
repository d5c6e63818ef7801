#include "app/lib/domains/shared/ui/components/blocks/custom_rich_text.hpp"

#include <utility>

#include "app/lib/domains/shared/ui/components/blocks/inline_markup.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::TextGradient CustomRichText::gradientText() {
  // Over a fixed box of the text's own coordinates, whatever its width: glyphs
  // left of x = 110 take the first colour, right of x = 310 the last.
  return {.gradient = {.begin = tk::Alignment::centerLeft(),
                       .end = tk::Alignment::centerRight(),
                       .colors = {tk::Color(0xFFC1A6FF), tk::Color(0xFFFBCD75), tk::Color(0xFF96ECAA)}},
          .rect = tk::Rect::fromLTWH(110, 0, 200, 50)};
}

tk::WidgetPtr CustomRichText::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // Markup is read after translation, so argument values may carry tags too.
  const std::string translated = tk::tr(context, o.text, {}, o.textArgs);
  const tk::TextStyle plain =
      CustomTextStyles::title({.color = o.color, .fontSize = o.titleSize}).copyWith({.fontSize = o.fontSize});
  tk::TextSpan root;
  for (auto& run : parseInlineMarkup(translated)) {
    tk::TextSpan span{.text = std::move(run.text), .style = plain};
    if (run.tag == "highlight") {
      span.style.color = o.highlightColor.value_or(kDefaultHighlightColor);
    } else if (run.tag == "gradient") {
      span.style.foregroundGradient = gradientText();
    }
    root.children.push_back(std::move(span));
  }
  return tk::Text::rich(std::move(root),
                        {.textAlign = o.textAlign, .autoShrink = tk::AutoShrink{.minFontSize = kMinFontSize}});
}

}  // namespace quorvel
