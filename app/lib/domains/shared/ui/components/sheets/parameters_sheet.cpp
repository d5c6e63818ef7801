/*
 * Lays out a bottom sheet with a fixed head (handle, title, divider) above a list of choices that
 * can scroll. The state object holds the selected value; each build compares it with the items to
 * mark rows. A tapped row calls select, which first updates the mark through setState and then
 * reports the value to the owner. Closing the sheet is left to that owner.
 */
#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet.hpp"

#include <memory>

#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet_row.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

class ParametersSheetState final : public tk::State<ParametersSheet> {
 protected:
  // The initial value is read once, here. Rebuilding the widget with another initialValue does not
  // move the selection.
  void initState() override { _selectedValue = widget().options().initialValue; }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const tk::Color handleAndDivider = CustomTokens::borderModerate(context);
    // The head stays outside the scroll view, so it remains in place while the rows move.
    const tk::WidgetPtr top = tk::Box(
        {.color = CustomTokens::layoutNormal(context)},
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                   {
                       tk::SizedBox({.height = 8}),
                       tk::Center(tk::Box({.width = 32,
                                           .height = 4,
                                           .color = handleAndDivider,
                                           .borderRadius = tk::BorderRadius::circular(2)})),
                       tk::SizedBox({.height = 24}),
                       tk::Center(tk::Text(o.title,
                                           CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                   .fontSize = BodyFontSizeHelper::L_bold}),
                                           {.textAlign = tk::TextAlign::center})),
                       tk::SizedBox({.height = 24}),
                       tk::Box({.height = 1, .color = handleAndDivider}),
                   }));
    tk::WidgetList rows;
    for (const ParametersSheetItem& item : o.items) {
      // Selection goes by value, so items sharing a value would be marked together; values should
      // be unique. The tap handler copies its value rather than referring to the item, which
      // belongs to the widget's options.
      rows.push_back(ParametersSheetRow({
          .leading = item.leading,
          .title = item.title,
          .subtitle = item.subtitle,
          .isSelected = _selectedValue == item.value,
          .onTap = [this, value = item.value] { select(value); },
      }));
    }
    // As tall as its rows; it scrolls only when they do not fit.
    const tk::WidgetPtr list = tk::Box(
        {.color = CustomTokens::layoutDeep(context)},
        tk::SingleChildScrollView(
            {.padding = tk::EdgeInsets{o.horizontalPadding, 24, o.horizontalPadding, 56}, .shrinkWrap = true},
            tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                        .mainAxisSize = tk::MainAxisSize::min,
                        .spacing = 8},
                       std::move(rows))));
    // The head and list paint their own square backgrounds, so the box must clip them to show
    // rounded top corners. Flexible limits the list to the height left under the head, which is
    // what makes it scroll when the rows are too tall.
    return tk::Box(
        {.borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(24)), .clip = tk::ClipBehavior::antiAlias},
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                   {top, tk::Flexible({}, list)}));
  }

 private:
  // The value is taken by copy because the rebuild or the callback may destroy the row handler it
  // came from.
  void select(std::string value) {
    // The mark is updated before the callback runs, so the new choice is already recorded if the
    // owner rebuilds the sheet.
    setState([&] { _selectedValue = value; });
    // Read again: the callback may rebuild or close the sheet.
    if (mounted() && widget().options().onSelect) widget().options().onSelect(value);
  }

  // Empty means no choice yet: an empty optional equals no item value, so no row is marked.
  std::optional<std::string> _selectedValue;
};

}  // namespace

std::shared_ptr<tk::StateBase> ParametersSheet::createState() const {
  return std::make_shared<ParametersSheetState>();
}

}  // namespace quorvel
