/*
 * Writes gradients as props and puts widget content on its background. Both wrappers take the
 * content by value and make it the only child of a new node, chosen by the system version; only
 * accessoryBackground can hand the content back without a wrapper.
 */
#include "extension/widget_palette.hpp"

namespace widgets {

nlohmann::ordered_json LinearGradient::toJson() const {
  nlohmann::ordered_json out;
  out["colors"] = nlohmann::ordered_json::array();
  // The colours keep their order, the first belonging to startPoint and the last to endPoint.
  for (const auto& color : colors) out["colors"].push_back(color.argb());
  out["startPoint"] = startPoint;
  out["endPoint"] = endPoint;
  return out;
}

// As packed integers the two colours are 0xFF381485 and 0xFF210F3D.
LinearGradient focusGradient() {
  return LinearGradient{{Color{0.22, 0.08, 0.52, 1}, focusBackground}, "topLeading", "bottomTrailing"};
}

tk::RenderNode widgetBackground(tk::RenderNode content, const ios::ViewEnvironment& environment) {
  if (environment.systemVersion.isAtLeast(17)) {
    return node::make(
        "containerBackground",
        {{"placement", "widget"}, {"alignment", "center"}, {"gradient", WidgetPalette::background().toJson()}},
        {std::move(content)});
  }
  return node::make("box",
                    {{"padding", "default"},
                     {"background", {{"gradient", WidgetPalette::background().toJson()}}},
                     {"backgroundIgnoresSafeArea", "all"}},
                    {std::move(content)});
}

tk::RenderNode accessoryBackground(tk::RenderNode content, const ios::ViewEnvironment& environment) {
  if (environment.systemVersion.isAtLeast(17)) {
    // With all four channels at zero the packed colour is 0, fully transparent.
    return node::make("containerBackground", {{"placement", "widget"}, {"color", Color{0, 0, 0, 0}.argb()}},
                      {std::move(content)});
  }
  return content;
}

}  // namespace widgets
