/*
 * Builds a table from fixed column widths measured over all rows. Each row is a stack, with the
 * cells below and thin vertical lines on top, and the rows sit in a column that scrolls sideways
 * inside the decorated frame. Because every row uses the same widths, the columns and their lines
 * meet from row to row.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_table.hpp"

#include <numeric>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_table_layout.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentReadTable::build(tk::BuildContext& context) const {
  const auto widths = SheetContentTableLayout::columnWidthsForRows(context, _rows);
  // No rows or no columns leaves nothing to draw, not even the frame.
  if (_rows.empty() || widths.empty()) return tk::SizedBox::shrink();
  const auto line = SheetContentTableLayout::borderColor(context);
  const auto header = SheetContentTableLayout::headerTextStyle(context);
  const auto body = SheetContentTableLayout::bodyTextStyle(context);
  const double total = std::accumulate(widths.begin(), widths.end(), 0.0);

  tk::WidgetList rows;
  for (std::size_t r = 0; r < _rows.size(); ++r) {
    tk::WidgetList cells;
    // The loop follows the columns, not the row's own cells: a short row is filled up with empty
    // cells, and cells beyond the last column are not drawn.
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const std::string text = c < _rows[r].size() ? _rows[r][c] : std::string();
      cells.push_back(tk::Box({.width = widths[c],
                               .padding = tk::EdgeInsets::symmetric(SheetContentTableLayout::kCellHorizontalPadding,
                                                                    SheetContentTableLayout::kCellVerticalPadding),
                               .alignment = tk::Alignment::centerLeft()},
                              SheetContentLatexAwareMarkdownText({.text = text, .style = r == 0 ? header : body})));
    }
    // Lines between the cells run the row's full height: the stack takes the
    // row's size and the lines fill it.
    tk::WidgetList layers{tk::Row({.mainAxisSize = tk::MainAxisSize::min}, std::move(cells))};
    // `x` is the running right edge of the columns. Widths of 80, 120 and 100 put lines at 79.5
    // and 199.5, each 1 wide and centred on its boundary; the last column gets none because the
    // frame closes it.
    double x = 0;
    for (std::size_t c = 0; c + 1 < widths.size(); ++c) {
      x += widths[c];
      layers.push_back(tk::Positioned({.left = x - 0.5, .top = 0.0, .bottom = 0.0, .width = 1.0}, tk::Box({.color = line})));
    }
    // The row is fixed to the sum of its columns, since a sideways scroll view gives no width to
    // fill.
    tk::BoxOptions rowBox{.width = total};
    if (r == 0) rowBox.color = CustomTokens::layoutSurfaceMedium(context);
    // The last row has no line below it, where the frame already runs.
    if (r + 1 < _rows.size()) rowBox.border = tk::Border{.bottom = tk::BorderSide{line, 1}};
    rows.push_back(tk::Box(rowBox, tk::Stack({.clip = tk::ClipBehavior::none}, std::move(layers))));
  }
  auto decoration = SheetContentTableLayout::tableDecoration(context);
  // Clipping keeps the header's fill and the scrolled cells inside the rounded corners.
  decoration.clip = tk::ClipBehavior::antiAlias;
  return tk::Box(decoration, tk::SingleChildScrollView({.scrollDirection = tk::Axis::horizontal, .shrinkWrap = true},
                                                       tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                                                   .mainAxisSize = tk::MainAxisSize::min},
                                                                  std::move(rows))));
}

}  // namespace quorvel
