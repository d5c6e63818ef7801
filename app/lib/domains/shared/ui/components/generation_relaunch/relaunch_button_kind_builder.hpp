#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/lib/domains/shared/managers/relaunch/relaunch_button_kind.hpp"
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The relaunch button a generation shows now, or none.
using RelaunchButtonKindLookup = std::function<std::optional<RelaunchButtonKind>(const TrackedGeneration&)>;

struct RelaunchButtonKindBuilderOptions {
  std::vector<TrackedGeneration> generations;
  std::function<tk::WidgetPtr(tk::BuildContext& context, const RelaunchButtonKindLookup& kindOf)> builder;
};

// Tells a screen which relaunch button each of its generations shows, and
// builds it again when a running generation passes its suspect time. Reads the
// sheets manager's relauncher without listening to the manager: the screen's
// own rebuilds and the clock are what rebuild it.
class RelaunchButtonKindBuilder final : public tk::StatelessWidget {
 public:
  explicit RelaunchButtonKindBuilder(RelaunchButtonKindBuilderOptions options) : _options(std::move(options)) {}
  const RelaunchButtonKindBuilderOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  RelaunchButtonKindBuilderOptions _options;
};

}  // namespace quorvel
