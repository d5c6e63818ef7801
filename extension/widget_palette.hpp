#pragma once

#include <vector>

#include "extension/view_nodes.hpp"
#include "platform/ios/view_environment.hpp"

namespace widgets {

// The live activity's colours; the home-screen widgets share two of them.
inline constexpr Color focusAccent{0.76, 0.65, 1.0, 1};
inline constexpr Color focusBackground{0.13, 0.06, 0.24, 1};

struct LinearGradient {
  std::vector<Color> colors;
  std::string startPoint;
  std::string endPoint;

  [[nodiscard]] nlohmann::ordered_json toJson() const;
};

// From violet at the top leading corner to focusBackground at the bottom trailing one.
LinearGradient focusGradient();

// The colours of the two home-screen widgets.
struct WidgetPalette {
  // A light lavender: the product word, the done badge, active days, icons, past bars.
  static constexpr Color accent = focusAccent;
  // Orange: the flame and today's bar once today's study is done.
  static constexpr Color flame{1.0, 0.58, 0.24, 1};
  // Amber: the at-risk badge and line, the ring of an inactive today.
  static constexpr Color warning{1.0, 0.78, 0.35, 1};
  // Days without study.
  static constexpr Color inactive = white(0.22);
  static LinearGradient background() { return focusGradient(); }
};

// The container background of a system-family widget: from iOS 17 the
// system's container background holding the gradient; before, the content
// inset by the default padding over the gradient, extended under the safe
// area so that it fills the widget.
tk::RenderNode widgetBackground(tk::RenderNode content, const ios::ViewEnvironment& environment);
// For accessory families: a clear container background from iOS 17; the
// content unchanged before.
tk::RenderNode accessoryBackground(tk::RenderNode content, const ios::ViewEnvironment& environment);

}  // namespace widgets
