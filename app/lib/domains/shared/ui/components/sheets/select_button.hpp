#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SelectButtonOptions {
  std::string label;  // already translated
  tk::WidgetPtr value;  // shown before the chevron
  tk::VoidCallback onTap;
};

// A form row showing a label, the current value and a chevron; a tap opens
// whatever the caller chooses (no haptic of its own).
class SelectButton final : public tk::StatelessWidget {
 public:
  static constexpr double kHeight = 56;

  explicit SelectButton(SelectButtonOptions options) : _options(std::move(options)) {}
  const SelectButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SelectButtonOptions _options;
};

}  // namespace quorvel
