#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetBottomSheetActionCardOptions {
  std::string icon;   // asset path
  std::string label;  // already translated
  tk::VoidCallback onTap;
};

// One of the two large cards at the top of the options sheet.
class SheetBottomSheetActionCard final : public tk::StatelessWidget {
 public:
  explicit SheetBottomSheetActionCard(SheetBottomSheetActionCardOptions options) : _options(std::move(options)) {}
  const SheetBottomSheetActionCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  std::string describe() const override { return _options.label; }

 private:
  SheetBottomSheetActionCardOptions _options;
};

}  // namespace quorvel
