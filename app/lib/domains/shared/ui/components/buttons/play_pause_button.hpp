#pragma once

#include <optional>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct PlayPauseButtonOptions {
  bool isPlaying = false;  // pause icon when true, play icon otherwise
  double size = 64;
  double iconSize = 24;
  double borderWidth = 4;
  std::optional<tk::Color> backgroundColor;  // layoutSurfaceWhite when absent
  std::optional<tk::Color> borderColor;      // white at alpha 41 when absent
  tk::VoidCallback onTap;
};

// The audio player's play/pause control. Its icon follows `isPlaying` only:
// a tap calls `onTap` and changes nothing by itself. The border is drawn
// around the box, outside its size.
class PlayPauseButton final : public tk::StatelessWidget {
 public:
  static constexpr double kRadius = 32;
  static constexpr tk::Color kDefaultBorderColor{0x29FFFFFF};

  explicit PlayPauseButton(PlayPauseButtonOptions options) : _options(std::move(options)) {}
  const PlayPauseButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  PlayPauseButtonOptions _options;
};

}  // namespace quorvel
