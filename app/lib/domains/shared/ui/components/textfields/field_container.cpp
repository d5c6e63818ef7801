/*
 * Stacks a label, a gap of 6 and the given child in a start-aligned column no taller than its
 * content, and appends the error parts below when hasError is set.
 */
#include "app/lib/domains/shared/ui/components/textfields/field_container.hpp"

#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr FieldContainer::build(tk::BuildContext&) const {
  const auto& o = _options;
  tk::WidgetList children{
      tk::Text(o.labelText, CustomTextStyles::body({.color = o.labelColor, .fontSize = BodyFontSizeHelper::S_semi_bold})),
      tk::SizedBox({.height = 6}),
      _child,
  };
  // hasError decides alone: an errorText without it is not shown, and hasError without a text
  // still adds the errorSpacing gap.
  if (o.hasError) {
    children.push_back(tk::SizedBox({.height = o.errorSpacing.value_or(0)}));
    if (o.errorText) {
      // This gap adds to errorSpacing: with 12 there, the error text starts 16 under the child.
      children.push_back(tk::SizedBox({.height = 4}));
      children.push_back(tk::Padding(
          tk::EdgeInsets::only(10),
          tk::Text(*o.errorText, CustomTextStyles::body({.color = kFieldErrorColor, .fontSize = BodyFontSizeHelper::XS_bold}))));
    }
  }
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                    std::move(children));
}

}  // namespace quorvel
