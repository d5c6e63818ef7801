/*
 * Declares a menu row and the options that define it; the row keeps its own copy of them and has
 * no other state.
 */
#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetBottomSheetOptionRowOptions {
  std::string icon;   // asset path
  std::string label;  // already translated
  tk::VoidCallback onTap;
  bool isDestructive = false;  // drawn red
  // Width and height of the icon. The box around it grows along, with 12 of padding on each side:
  // 20 gives a box of 44.
  double iconSize = 20;
};

// One action row of the options sheet's menu.
class SheetBottomSheetOptionRow final : public tk::StatelessWidget {
 public:
  static constexpr std::uint32_t kDestructiveColor = 0xFFEC4726;
  explicit SheetBottomSheetOptionRow(SheetBottomSheetOptionRowOptions options) : _options(std::move(options)) {}
  const SheetBottomSheetOptionRowOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  std::string describe() const override { return _options.label; }

 private:
  SheetBottomSheetOptionRowOptions _options;
};

}  // namespace quorvel
