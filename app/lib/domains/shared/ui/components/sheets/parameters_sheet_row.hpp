#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct ParametersSheetRowOptions {
  std::optional<std::string> leading;
  std::string title;
  std::optional<std::string> subtitle;
  bool isSelected = false;
  tk::VoidCallback onTap;
};

// One choice of a `ParametersSheet`: a card, outlined and checked when selected;
// the whole card is the tap target.
class ParametersSheetRow final : public tk::StatelessWidget {
 public:
  static constexpr double kBorderWidth = 2;

  explicit ParametersSheetRow(ParametersSheetRowOptions options) : _options(std::move(options)) {}
  const ParametersSheetRowOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ParametersSheetRowOptions _options;
};

}  // namespace quorvel
