#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct BottomSheetHeaderOptions {
  std::optional<std::string> title;
  std::optional<std::string> icon;  // SVG asset path
  std::optional<tk::TextStyle> titleStyle;  // body L_bold in textNormal when empty
};

// The top of a bottom sheet: the drag handle, then, with a title, the title
// row and a divider.
class BottomSheetHeader final : public tk::StatelessWidget {
 public:
  static constexpr double kHandleWidth = 32;
  static constexpr double kHandleHeight = 4;
  static constexpr double kIconSize = 20;

  explicit BottomSheetHeader(BottomSheetHeaderOptions options = {}) : _options(std::move(options)) {}
  const BottomSheetHeaderOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  BottomSheetHeaderOptions _options;
};

}  // namespace quorvel
