#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/base/json.hpp"
#include "toolkit/ui/render_node.hpp"

// Builders for the render-tree primitives the widget views are made of. The
// vocabulary follows the system's view kinds; props are plain data:
//   text       {text, font, color, lineLimit, minimumScaleFactor, fixedSize}
//   image      {systemName, font, color, width}      (a system symbol)
//   row        {alignment, spacing, ...}             (horizontal stack)
//   column     {alignment, spacing, ...}             (vertical stack)
//   stack      {alignment}                           (layered)
//   spacer     {minLength}
//   circle     {size, fill, ring: {color, lineWidth}}
//   bar        {fraction, minHeight, maxWidth, cornerRadius, cornerStyle, color}
//   label      {systemImage, text}
//   empty      {}                                    (an empty view)
// Colours are 0xAARRGGBB integers; "primary" names the system's primary
// colour where the system chooses it.
namespace widgets {

// sRGB components and opacity, 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double opacity = 1;

  // The colour at a further opacity.
  [[nodiscard]] constexpr Color withOpacity(double factor) const { return {red, green, blue, opacity * factor}; }
  [[nodiscard]] std::uint32_t argb() const;

  friend bool operator==(const Color&, const Color&) = default;
};

constexpr Color white(double opacity = 1) { return {1, 1, 1, opacity}; }

struct Font {
  // A text style ("caption2", "title3", ...) or a point size.
  std::string style;
  double size = 0;
  std::string weight;
  std::string design;
  bool monospacedDigit = false;

  static Font styled(std::string style, std::string weight = {}) {
    return {std::move(style), 0, std::move(weight), {}, false};
  }
  static Font sized(double size, std::string weight = {}, std::string design = {}) {
    return {{}, size, std::move(weight), std::move(design), false};
  }
  [[nodiscard]] Font monospaced() const {
    auto copy = *this;
    copy.monospacedDigit = true;
    return copy;
  }
  [[nodiscard]] nlohmann::ordered_json toJson() const;
};

namespace node {

using Props = nlohmann::ordered_json;

tk::RenderNode make(std::string kind, Props props = Props::object(), std::vector<tk::RenderNode> children = {});
tk::RenderNode text(std::string content, const Font& font, std::optional<Color> color = std::nullopt,
                    Props extra = Props::object());
tk::RenderNode image(std::string systemName, const Font& font, std::optional<Color> color = std::nullopt,
                     Props extra = Props::object());
tk::RenderNode row(Props props, std::vector<tk::RenderNode> children);
tk::RenderNode column(Props props, std::vector<tk::RenderNode> children);
tk::RenderNode spacer(std::optional<double> minLength = std::nullopt);
tk::RenderNode empty();

}  // namespace node

}  // namespace widgets
