#pragma once

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The bottom sheet of a sheet's generation: its global status, the three
// steps and, when the relauncher offers one, the relaunch button. Its state
// holds nothing: it is what the relaunch's banner is shown for.
class SheetStatusSheet final : public tk::StatefulWidget {
 public:
  explicit SheetStatusSheet(ReviewSheet sheet) : _sheet(std::move(sheet)) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ReviewSheet _sheet;
};

}  // namespace quorvel
