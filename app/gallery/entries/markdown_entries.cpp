/*
 * Builds the gallery pages that show MarkdownLatexText on fixed sample texts, from plain prose and
 * formulas to raw HTML and maths that is never closed. A sample string first becomes a set of
 * options, which a second helper wraps in a named entry. The widget itself is made when the
 * entry's builder runs, not when the list is put together.
 */
#include <string>
#include <utility>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel::gallery {

namespace {

// The options move into the closure, but the builder passes them on as a const value, because the
// lambda is not mutable. It can therefore run again and again with the same content.
GalleryEntry markdownEntry(std::string state, MarkdownLatexTextOptions options) {
  return {"MarkdownLatexText/" + std::move(state), [options = std::move(options)]() -> tk::WidgetPtr {
            return tk::Padding(tk::EdgeInsets::all(16), MarkdownLatexText(options));
          }};
}

// One style serves both words and maths, so a change here restyles both together.
MarkdownLatexTextOptions study(std::string data) {
  const auto style = CustomTextStyles::body({.fontSize = BodyFontSizeHelper::M_bold});
  return {.data = std::move(data), .mathStyle = style, .textStyle = style, .shrinkWrap = true};
}

}  // namespace

GalleryEntries markdownEntries() {
  // Kept in a variable because the alignment is set after study has filled in the rest.
  auto centred = study("Which value does $\\lim_{x \\to 0} \\frac{\\sin x}{x}$ take?");
  centred.alignment = MarkdownLatexAlignment::center;
  // Backslashes are doubled for C++: \\pi reaches the widget as \pi. Adjacent literals join with
  // nothing between them, so a sample has line breaks only where \n is written.
  return {
      markdownEntry("plain", study("A **short** text with *emphasis*, `code` and a\nsoft line break.")),
      markdownEntry("inlineMaths", study("The area of a disc is $\\pi r^2$, its perimeter \\(2 \\pi r\\).")),
      markdownEntry("displayMaths",
                    study("Integrate by parts:\n$$\n\\int_a^b u\\,v' \\,dx = [u\\,v]_a^b - \\int_a^b u'\\,v\\,dx\n$$\n"
                          "then simplify.")),
      markdownEntry("chemistry", study("Water is \\ce{H2O}; burning methane: \\ce{CH4 + 2O2 -> CO2 + 2H2O}.")),
      markdownEntry("wideFormula", study("$$\\sum_{k=0}^{n} \\binom{n}{k} a^{k} b^{n-k} = (a+b)^n "
                                          "\\quad\\text{for every natural number } n \\text{ and all reals } a, b$$")),
      markdownEntry("centred", std::move(centred)),
      markdownEntry("structure", study("## Vectors\n\n- $\\vec u + \\vec v$\n- scalar product\n\n"
                                       "1. first\n2. second\n\n> A quote.\n\n---\n\n```\nx = 1\n```")),
      markdownEntry("refusedFormula", study("The source shows as text: $\\frac{a}{$ here.")),
      markdownEntry("rawHtml", study("<script>alert(1)</script> stays <b>text</b>.")),
      // Opened by $$ and never closed: every following line is maths.
      markdownEntry("unclosedBlock", study("Solve for $x$:\n$$\nx^2 - 5x + 6 = 0\n\\Rightarrow x \\in \\{2, 3\\}")),
  };
}

}  // namespace quorvel::gallery
