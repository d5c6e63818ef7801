#pragma once

#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

struct SafeAreaOptions {
  bool left = true;
  bool top = true;
  bool right = true;
  bool bottom = true;
  EdgeInsets minimum;  // at least this much on each side
  friend bool operator==(const SafeAreaOptions&, const SafeAreaOptions&) = default;
};

// Keeps its child clear of the system insets (notch, home indicator): pads by
// the media data's padding on the chosen sides, at least `minimum`, and tells
// the child those insets are taken.
class SafeArea final : public StatelessWidget {
 public:
  SafeArea(SafeAreaOptions options, WidgetPtr child) : _options(options), _child(std::move(child)) {}
  explicit SafeArea(WidgetPtr child) : SafeArea({}, std::move(child)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  SafeAreaOptions _options;
  WidgetPtr _child;
};

// The padding a safe area applied, as its render node ("safeArea").
class SafeAreaPadding final : public Primitive<SafeAreaPadding, EdgeInsets> {
 public:
  SafeAreaPadding(EdgeInsets applied, WidgetPtr child) : Primitive(applied, std::move(child)) {}
  std::string_view kind() const override { return "safeArea"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
};

}  // namespace tk
