#pragma once

#include "app/lib/domains/shared/enums/sheet_size.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetSizeButtonOptions {
  SheetSize size = SheetSize::medium;
  tk::Callback<void(SheetSize)> onChanged;
};

// Picks the size of a sheet to generate: shows the current size's short
// title, opens a `ParametersSheet` of the three sizes on tap.
class SheetSizeButton final : public tk::StatelessWidget {
 public:
  explicit SheetSizeButton(SheetSizeButtonOptions options) : _options(std::move(options)) {}
  const SheetSizeButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetSizeButtonOptions _options;
};

}  // namespace quorvel
