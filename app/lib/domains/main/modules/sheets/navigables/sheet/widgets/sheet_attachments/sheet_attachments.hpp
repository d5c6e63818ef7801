#pragma once

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The block that closes a sheet's read view: the user's own pictures, then
// the files the sheet was made from, between two bands.
class SheetAttachments final : public tk::StatelessWidget {
 public:
  explicit SheetAttachments(ReviewSheet sheet) : _sheet(std::move(sheet)) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ReviewSheet _sheet;
};

}  // namespace quorvel
