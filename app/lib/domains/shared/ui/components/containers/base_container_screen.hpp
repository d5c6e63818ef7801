#pragma once

#include <memory>
#include <optional>

#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct BaseContainerScreenOptions {
  tk::WidgetPtr child;
  std::optional<tk::Color> backgroundColor;  // layoutDeep when empty
  bool showGrid = false;
  std::optional<tk::Alignment> contentAlignment;  // top start when empty
  // Each screen sets these three.
  bool resizeForKeyboard = true;
  bool ignoreTopSafeArea = false;
  bool ignoreBottomSafeArea = false;
  tk::EdgeInsets padding;
};

// The page frame of most screens: background, optional grid backdrop, safe
// areas. A tap that no inner control takes, empty areas included, moves the
// focus away from any text field, which closes the keyboard.
class BaseContainerScreen final : public tk::StatefulWidget {
 public:
  // The grid backdrop: 224/414 of the width, at most 340 high.
  static constexpr double kGridHeightFactor = 0.5410628019323671;
  static constexpr double kGridMaxHeight = 340;
  static constexpr tk::Color kGridLineColor{0x9EE5E1D2};
  static constexpr double kGridDarkOpacity = 0.2;

  explicit BaseContainerScreen(BaseContainerScreenOptions options) : _options(std::move(options)) {}
  const BaseContainerScreenOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  BaseContainerScreenOptions _options;
};

}  // namespace quorvel
