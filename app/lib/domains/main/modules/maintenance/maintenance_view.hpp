#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Shown instead of the app while full maintenance is on: the sad coach, a
// title and a description, and no way out.
class MaintenanceView final : public tk::StatelessWidget {
 public:
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
