/*
 * Builds the rows of a bottom sheet from the choices it was given, in their order, marking a
 * chosen row by its background alone. A tap runs only that choice's own action, so closing the
 * sheet or moving the mark is up to that action.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_choice_list.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentEditionChoiceList::build(tk::BuildContext& context) const {
  std::vector<tk::WidgetPtr> rows;
  for (const auto& choice : _choices) {
    // The handler captures a copy of the action, so it does not depend on the loop variable or on
    // this widget outliving the build.
    auto onTap = choice.onTap;
    rows.push_back(tk::GestureDetector(
        {.onTap = [onTap] {
           // Calling an empty std::function throws, so a choice without an action is simply a row
           // that does nothing.
           if (onTap) onTap();
         },
         .behavior = tk::HitTestBehavior::opaque},
        tk::Box({.padding = tk::EdgeInsets::symmetric(20, 14),
                 .color = choice.marked ? std::optional<tk::Color>(CustomTokens::layoutSurfaceMedium(context))
                                        : std::nullopt},
                tk::Text(tk::tr(context, choice.labelKey),
                         CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                 .fontSize = BodyFontSizeHelper::M_bold})))));
  }
  return tk::Box({.color = CustomTokens::layoutNormal(context)},
                 tk::SafeArea({.top = false}, tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                                          .mainAxisSize = tk::MainAxisSize::min},
                                                         std::move(rows))));
}

}  // namespace quorvel
