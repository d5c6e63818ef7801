#pragma once

#include <optional>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Value controls the host draws and the user moves: sliders and switches.
namespace tk {

struct SliderOptions {
  double value = 0;
  double min = 0;
  double max = 1;
  std::optional<int> divisions;  // snaps to this many steps
  Callback<void(double)> onChanged;  // none: the slider is disabled
  Callback<void(double)> onChangeStart;
  Callback<void(double)> onChangeEnd;
  std::optional<Color> activeColor;
  std::optional<Color> inactiveColor;
  std::optional<Color> thumbColor;
  double trackHeight = 4;
  // Without a thumb (and its touch halo) the track runs the whole width and the
  // slider is as high as its track; it still takes drags.
  bool showThumb = true;
  friend bool operator==(const SliderOptions&, const SliderOptions&) = default;
};

// The host reports "changeStart", "change" and "changeEnd" with a value; values
// are clamped to min..max and snapped to the divisions before the callbacks.
class Slider final : public Primitive<Slider, SliderOptions> {
 public:
  explicit Slider(SliderOptions options) : Primitive(std::move(options)) {}
  std::string_view kind() const override { return "slider"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  void describeHandlers(HandlerSet& handlers) const override;
  double normalize(double value) const;
};

struct SwitchOptions {
  bool value = false;
  Callback<void(bool)> onChanged;  // none: disabled
  std::optional<Color> activeColor;
  std::optional<Color> activeTrackColor;
  std::optional<Color> inactiveThumbColor;
  std::optional<Color> inactiveTrackColor;
  friend bool operator==(const SwitchOptions&, const SwitchOptions&) = default;
};

// A tap flips it: onChanged(!value).
class Switch final : public Primitive<Switch, SwitchOptions> {
 public:
  explicit Switch(SwitchOptions options) : Primitive(std::move(options)) {}
  std::string_view kind() const override { return "switch"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  void describeHandlers(HandlerSet& handlers) const override;
};

}  // namespace tk
