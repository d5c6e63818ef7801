#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct TagOptions {
  std::string text;
  tk::EdgeInsets insets;
  std::optional<tk::Color> borderColor;      // textNormalUnaffected when empty
  std::optional<tk::Color> backgroundColor;  // transparent when empty
  std::optional<tk::Color> textColor;        // textNormalUnaffected when empty
};

// A small pill-shaped label: bold extra-small text inside a 1 px border.
class Tag final : public tk::StatelessWidget {
 public:
  static constexpr double kBorderWidth = 1;
  static constexpr double kRadius = 20;

  explicit Tag(TagOptions options) : _options(std::move(options)) {}
  const TagOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  TagOptions _options;
};

}  // namespace quorvel
