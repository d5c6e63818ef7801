#pragma once

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetCardOptions {
  ReviewSheet sheet;
};

// One sheet in a folder's list: its name, its creation date and its quiz badge
// in the folder's colour. The list holding it takes the taps.
class SheetCard final : public tk::StatelessWidget {
 public:
  explicit SheetCard(SheetCardOptions options) : _options(std::move(options)) {}
  const SheetCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetCardOptions _options;
};

}  // namespace quorvel
