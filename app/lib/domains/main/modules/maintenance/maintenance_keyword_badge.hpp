#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The keyword chip of the maintenance screen.
class MaintenanceKeywordBadge final : public tk::StatelessWidget {
 public:
  static constexpr const char* kKeyword = "maintenance_screen_keyword";

  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
