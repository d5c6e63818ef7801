#pragma once

#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace tk {
class TextMeasurer;
}  // namespace tk

namespace quorvel {

// The tables' look, shared by the read view and the editor's table block.
class SheetContentTableLayout {
 public:
  SheetContentTableLayout() = delete;

  static constexpr double kMinimumColumnWidth = 96;
  static constexpr double kCellHorizontalPadding = 12;
  static constexpr double kCellVerticalPadding = 10;
  // Room a typeset formula takes beyond its source text.
  static constexpr double kFormulaAllowance = 48;

  static tk::Color borderColor(tk::BuildContext& context);
  static tk::BoxOptions tableDecoration(tk::BuildContext& context);
  static tk::TextStyle bodyTextStyle(tk::BuildContext& context);
  static tk::TextStyle headerTextStyle(tk::BuildContext& context);
  static tk::TextStyle hintTextStyle(tk::BuildContext& context);

  // Each column as wide as its widest cell on one line at text scale 1 (the
  // header in its style), plus the cell's padding and 48 when the text holds
  // "$", and at least 96. None without rows.
  static std::vector<double> columnWidthsForRows(tk::BuildContext& context, const SheetContentTableRows& rows);
  static std::vector<double> columnWidthsForRows(const SheetContentTableRows& rows, const tk::TextStyle& header,
                                                 const tk::TextStyle& body, tk::TextMeasurer& measurer);
};

}  // namespace quorvel
