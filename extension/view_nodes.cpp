/*
 * Builds render nodes from a kind, JSON props and children. The text and image builders turn a
 * font and a colour into props and leave out what is unset, so a missing key means that nothing
 * was chosen. The other builders differ only in their kind and props, and all of them end in make,
 * which moves its arguments into the node.
 */
#include "extension/view_nodes.hpp"

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// Clamping first keeps an out-of-range component from spilling into its neighbour's bits in
// argb(). The result is rounded, not truncated: 0.76 gives 193.8, hence 194.
std::uint32_t channel(double component) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}

}  // namespace

// Opacity takes the top byte, so white(0.22) becomes 0x38FFFFFF. The channels are unsigned, which
// keeps the shift by 24 well defined.
std::uint32_t Color::argb() const {
  return channel(opacity) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// Writes only the fields that are set. A default font gives an empty object, which text and image
// test for in order to omit the font prop.
nlohmann::ordered_json Font::toJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (!style.empty()) out["style"] = style;
  if (size > 0) out["size"] = size;
  if (!weight.empty()) out["weight"] = weight;
  if (!design.empty()) out["design"] = design;
  if (monospacedDigit) out["monospacedDigit"] = true;
  return out;
}

namespace node {

tk::RenderNode make(std::string kind, Props props, std::vector<tk::RenderNode> children) {
  tk::RenderNode out;
  out.kind = std::move(kind);
  out.props = std::move(props);
  out.children = std::move(children);
  return out;
}

tk::RenderNode text(std::string content, const Font& font, std::optional<Color> color, Props extra) {
  Props props{{"text", std::move(content)}};
  if (auto style = font.toJson(); !style.empty()) props["font"] = std::move(style);
  if (color) props["color"] = color->argb();
  // Merged last, so a key in extra replaces the same key set above. extra must be a JSON object,
  // as update throws on other types.
  props.update(extra);
  return make("text", std::move(props));
}

tk::RenderNode image(std::string systemName, const Font& font, std::optional<Color> color, Props extra) {
  Props props{{"systemName", std::move(systemName)}};
  if (auto style = font.toJson(); !style.empty()) props["font"] = std::move(style);
  if (color) props["color"] = color->argb();
  props.update(extra);
  return make("image", std::move(props));
}

tk::RenderNode row(Props props, std::vector<tk::RenderNode> children) {
  return make("row", std::move(props), std::move(children));
}

tk::RenderNode column(Props props, std::vector<tk::RenderNode> children) {
  return make("column", std::move(props), std::move(children));
}

tk::RenderNode spacer(std::optional<double> minLength) {
  Props props = Props::object();
  if (minLength) props["minLength"] = *minLength;
  return make("spacer", std::move(props));
}

tk::RenderNode empty() { return make("empty"); }

}  // namespace node

}  // namespace widgets
