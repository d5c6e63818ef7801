#pragma once

#include <optional>

#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The bullet placed so that it stays centred on the first text line of the
// item at every text scale (the device's unless given).
class SheetContentListBulletMarker final : public tk::StatelessWidget {
 public:
  explicit SheetContentListBulletMarker(tk::TextStyle style, std::optional<double> textScale = std::nullopt)
      : _style(std::move(style)), _textScale(textScale) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  tk::TextStyle _style;
  std::optional<double> _textScale;
};

}  // namespace quorvel
