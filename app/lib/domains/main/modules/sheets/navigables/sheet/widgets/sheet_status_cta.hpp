#pragma once

#include <functional>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The panel pinned to the bottom of the sheet screen while its sheet is
// written: the progress (count of 3 and a bar), or the failure in red with a
// close mark. A tap or an upward swipe runs the action.
class SheetStatusCta final : public tk::StatelessWidget {
 public:
  static constexpr std::uint32_t kFailedColor = 0xFFEC4726;
  static constexpr double kBarWidth = 56;
  static constexpr const char* kProgressFillKey = "sheet_status_cta_progress_fill";

  explicit SheetStatusCta(std::function<void()> onTap) : _onTap(std::move(onTap)) {}
  // count ÷ total kept within 0 … 1; 0 when total is 0.
  static double progressFraction(int count, int total);
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::function<void()> _onTap;
};

}  // namespace quorvel
