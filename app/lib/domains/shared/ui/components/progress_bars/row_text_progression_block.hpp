/*
 * Declares the card for one generation step and the options it is built from. The widget holds no
 * changing state, so a new status is shown by building it again with new options.
 */
#pragma once

#include <string>

#include "app/lib/domains/shared/enums/row_text_progression_block_status.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct RowTextProgressionBlockOptions {
  std::string text;  // already translated
  // A step given no status shows as waiting.
  RowTextProgressionBlockStatus status = RowTextProgressionBlockStatus::pending;
};

// One step of a sheet's generation: its label and an icon for its state.
class RowTextProgressionBlock final : public tk::StatelessWidget {
 public:
  // Disc colours are ARGB constants, fully opaque and independent of the theme.
  static constexpr tk::Color kSuccessDisc{0xFF7BE894};
  static constexpr tk::Color kErrorDisc{0xFFEC4726};
  static constexpr double kPendingOpacity = 0.22;

  explicit RowTextProgressionBlock(RowTextProgressionBlockOptions options) : _options(std::move(options)) {}
  const RowTextProgressionBlockOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  RowTextProgressionBlockOptions _options;
};

}  // namespace quorvel
