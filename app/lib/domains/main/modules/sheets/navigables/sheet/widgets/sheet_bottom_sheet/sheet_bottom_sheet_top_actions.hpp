#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetBottomSheetTopActionsOptions {
  std::string firstLabel;
  std::string firstIcon;
  tk::VoidCallback onFirstTap;
  // The second card shows only with a callback and a label that is not empty.
  std::optional<std::string> secondLabel;
  std::string secondIcon;
  tk::VoidCallback onSecondTap;
};

// The send and export cards side by side; the first alone takes the width.
class SheetBottomSheetTopActions final : public tk::StatelessWidget {
 public:
  explicit SheetBottomSheetTopActions(SheetBottomSheetTopActionsOptions options) : _options(std::move(options)) {}
  const SheetBottomSheetTopActionsOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetBottomSheetTopActionsOptions _options;
};

}  // namespace quorvel
