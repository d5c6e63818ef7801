#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetTitleEditionSaveButtonOptions {
  std::string textKey = "sheet_edition_view_save_button_text";
  tk::VoidCallback onTap;
  bool isEnabled = true;
  bool isLoading = false;
};

// The full-width save button of the title screen; drawn light in the dark theme.
class SheetTitleEditionSaveButton final : public tk::StatelessWidget {
 public:
  static constexpr double kHeight = 59;
  explicit SheetTitleEditionSaveButton(SheetTitleEditionSaveButtonOptions options) : _options(std::move(options)) {}
  const SheetTitleEditionSaveButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetTitleEditionSaveButtonOptions _options;
};

}  // namespace quorvel
