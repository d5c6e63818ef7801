/*
 * Supplies the colours, border and text styles of sheet tables and works out how wide each column
 * must be. Styles are built from the theme on every call and nothing is stored. Widths pass
 * through two overloads: the one taking a context settles the header and body styles and finds the
 * measurer, then hands over to the other, which needs no context.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_table_layout.hpp"

#include <algorithm>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/text/text_measurer.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/rendering/resolve_text_style.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

tk::Color SheetContentTableLayout::borderColor(tk::BuildContext& context) { return CustomTokens::borderMedium(context); }

tk::BoxOptions SheetContentTableLayout::tableDecoration(tk::BuildContext& context) {
  return {.border = tk::Border::all(borderColor(context)), .borderRadius = tk::BorderRadius::circular(8)};
}

tk::TextStyle SheetContentTableLayout::bodyTextStyle(tk::BuildContext& context) {
  return CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::S_medium});
}

tk::TextStyle SheetContentTableLayout::headerTextStyle(tk::BuildContext& context) {
  return CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::S_semi_bold})
      .copyWith({.fontWeight = tk::FontWeight::w600});
}

// Derived from the body style so that a hint keeps the body's size and only its colour differs.
tk::TextStyle SheetContentTableLayout::hintTextStyle(tk::BuildContext& context) {
  return bodyTextStyle(context).copyWith({.color = CustomTokens::textLower(context)});
}

std::vector<double> SheetContentTableLayout::columnWidthsForRows(tk::BuildContext& context,
                                                                 const SheetContentTableRows& rows) {
  auto header = headerTextStyle(context);
  auto body = bodyTextStyle(context);
  // Text under a default text style inherits from it, so the measured styles start from it too;
  // without this the widths could belong to a font other than the drawn one.
  if (const auto* ambient = tk::DefaultTextStyle::maybeOf(context)) {
    header = ambient->style().merge(header);
    body = ambient->style().merge(body);
  }
  return columnWidthsForRows(rows, header, body, tk::WidgetsBinding::instance().pipeline().text());
}

std::vector<double> SheetContentTableLayout::columnWidthsForRows(const SheetContentTableRows& rows,
                                                                 const tk::TextStyle& header, const tk::TextStyle& body,
                                                                 tk::TextMeasurer& measurer) {
  // Rows may differ in length: rows of 2 and 3 cells give 3 widths, and the short row adds nothing
  // to the third. Zero columns covers both no rows and rows without cells.
  std::size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  if (columns == 0) return {};
  std::vector<double> widths(columns, kMinimumColumnWidth);
  const auto headerStyle = tk::resolveTextStyle(tk::ResolvedTextStyle{}, header);
  const auto bodyStyle = tk::resolveTextStyle(tk::ResolvedTextStyle{}, body);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto& text = rows[r][c];
      tk::TextLayoutRequest request;
      // An empty cell is measured as one space, so the measurer gets no empty segment. Row 0 is
      // the header.
      request.segments.push_back({text.empty() ? std::string(" ") : text, r == 0 ? headerStyle : bodyStyle});
      request.softWrap = false;
      const auto laid = measurer.layout(request);
      // A text 100 wide gives 100 + 2 * 12 = 124, or 172 with a "$"; one 60 wide gives 84, so the
      // column stays at 96. One "$" is enough, even in a price.
      double candidate = laid->maxIntrinsicWidth + 2 * kCellHorizontalPadding;
      if (text.find('$') != std::string::npos) candidate += kFormulaAllowance;
      widths[c] = std::max(widths[c], candidate);
    }
  }
  return widths;
}

}  // namespace quorvel
