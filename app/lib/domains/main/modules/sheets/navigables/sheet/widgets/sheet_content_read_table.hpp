#pragma once

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A pipe table of the read view: measured fixed columns, lines around and
// between the cells, the header row on a surface fill, cells in the small
// Markdown view; it scrolls sideways inside its rounded border.
class SheetContentReadTable final : public tk::StatelessWidget {
 public:
  explicit SheetContentReadTable(SheetContentTableRows rows) : _rows(std::move(rows)) {}
  const SheetContentTableRows& rows() const noexcept { return _rows; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetContentTableRows _rows;
};

}  // namespace quorvel
