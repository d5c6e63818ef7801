#pragma once

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetEventCardOptions {
  tk::EdgeInsets insets;
  tk::VoidCallback onTap;
};

// The invitation to import the first predefined sheet pack of the user's
// class; rebuilt when the sheets manager notifies. Without a pack it takes no
// room at all.
class SheetEventCard final : public tk::StatelessWidget {
 public:
  explicit SheetEventCard(SheetEventCardOptions options) : _options(std::move(options)) {}
  const SheetEventCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetEventCardOptions _options;
};

}  // namespace quorvel
