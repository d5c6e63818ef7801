#pragma once

#include <optional>

#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

struct ScaffoldOptions {
  std::optional<Color> backgroundColor;  // the theme's when none
  // The body shrinks above the on-screen keyboard.
  bool resizeToAvoidBottomInset = true;
  // The body runs under the bottom bar.
  bool extendBody = false;
  WidgetPtr bottomNavigationBar;
};

// A page: a background, the body, and a bar at the bottom. The body sits in
// the same place whether the keyboard shows or not, so it keeps its state (a
// field keeps its text and its focus).
class Scaffold final : public StatelessWidget {
 public:
  Scaffold(ScaffoldOptions options, WidgetPtr body) : _options(std::move(options)), _body(std::move(body)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  ScaffoldOptions _options;
  WidgetPtr _body;
};

// The background of the nearest scaffold, offered to its body: what fades
// into the page (edge fades) reads it.
class ScaffoldBackground final : public InheritedWidget {
 public:
  ScaffoldBackground(Color color, WidgetPtr child) : InheritedWidget(std::move(child)), _color(color) {}
  Color color() const noexcept { return _color; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return _color != static_cast<const ScaffoldBackground&>(old)._color;
  }
  // Nothing outside a scaffold.
  static std::optional<Color> maybeOf(BuildContext& context);

 private:
  Color _color;
};

struct ScaffoldLayoutOptions {
  Color backgroundColor;
  double bottomInset = 0;  // the keyboard's height the page leaves out
  bool extendBody = false;
  bool hasBottomBar = false;
  friend bool operator==(const ScaffoldLayoutOptions&, const ScaffoldLayoutOptions&) = default;
};

// The page node: children are the body and, when given, the bottom bar.
class ScaffoldLayout final : public Primitive<ScaffoldLayout, ScaffoldLayoutOptions> {
 public:
  ScaffoldLayout(ScaffoldLayoutOptions options, WidgetList children) : Primitive(options, std::move(children)) {}
  std::string_view kind() const override { return "scaffold"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
};

}  // namespace tk
