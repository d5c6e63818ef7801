#pragma once

#include "app/lib/domains/shared/managers/relaunch/relaunch_button_kind.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct GenerationRelaunchButtonOptions {
  RelaunchButtonKind kind = RelaunchButtonKind::failed;
  tk::VoidCallback onPressed;
  double height = 55;
  double fontSize = 15;
  bool isExpanded = true;
};

// "Retry" on a red fill after a failed generation, "Relaunch" on the primary
// look when it stalled.
class GenerationRelaunchButton final : public tk::StatelessWidget {
 public:
  static constexpr std::uint32_t kFailedColor = 0xFFEC4726;

  explicit GenerationRelaunchButton(GenerationRelaunchButtonOptions options) : _options(std::move(options)) {}
  const GenerationRelaunchButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  GenerationRelaunchButtonOptions _options;
};

}  // namespace quorvel
