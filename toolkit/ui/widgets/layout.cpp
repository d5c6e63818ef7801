#include <algorithm>
#include <vector>

#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

WidgetPtr SafeArea::build(BuildContext& context) const {
  const auto padding = MediaQuery::paddingOf(context);
  const auto& o = _options;
  const EdgeInsets applied{
      o.left ? std::max(padding.left, o.minimum.left) : o.minimum.left,
      o.top ? std::max(padding.top, o.minimum.top) : o.minimum.top,
      o.right ? std::max(padding.right, o.minimum.right) : o.minimum.right,
      o.bottom ? std::max(padding.bottom, o.minimum.bottom) : o.minimum.bottom,
  };
  return SafeAreaPadding(applied, MediaQuery::removePadding(context, _child, o.left, o.top, o.right, o.bottom));
}

void SafeAreaPadding::writeProps(Json& p) const { p["padding"] = props::insets(options()); }

WidgetPtr Scaffold::build(BuildContext& context) const {
  const auto& o = _options;
  const Color background = o.backgroundColor ? *o.backgroundColor : Theme::of(context).scaffoldBackgroundColor;
  const double inset = o.resizeToAvoidBottomInset ? MediaQuery::viewInsetsOf(context).bottom : 0;
  WidgetPtr body = _body;
  if (o.resizeToAvoidBottomInset && inset > 0) body = MediaQuery::removeViewInsets(context, body);
  WidgetList children{body};
  if (o.bottomNavigationBar) children.push_back(o.bottomNavigationBar);
  return ScaffoldLayout({background, inset, o.extendBody, static_cast<bool>(o.bottomNavigationBar)},
                        std::move(children));
}

void ScaffoldLayout::writeProps(Json& p) const {
  p["backgroundColor"] = props::color(options().backgroundColor);
  if (options().bottomInset != 0) p["bottomInset"] = props::number(options().bottomInset);
  if (options().extendBody) p["extendBody"] = true;
}

namespace {
double num(const Json& p, const char* key, double fallback) {
  auto it = p.find(key);
  return it != p.end() && it->is_number() ? it->get<double>() : fallback;
}
EdgeInsets insets(const Json& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end() || !it->is_object()) return {};
  return {num(*it, "left", 0), num(*it, "top", 0), num(*it, "right", 0), num(*it, "bottom", 0)};
}
BoxConstraints loosen(BoxConstraints c) {
  c.minWidth = 0;
  c.minHeight = 0;
  return c;
}
BoxConstraints tightenWidth(BoxConstraints c, double w) {
  w = std::clamp(w, c.minWidth, c.maxWidth);
  c.minWidth = c.maxWidth = w;
  return c;
}
BoxConstraints tightenHeight(BoxConstraints c, double h) {
  h = std::clamp(h, c.minHeight, c.maxHeight);
  c.minHeight = c.maxHeight = h;
  return c;
}
}  // namespace

BoxConstraints LayoutBuilder::constraintsAt(BuildContext& context) {
  const Size screen = MediaQuery::sizeOf(context);
  std::vector<const RenderObjectElement*> chain;  // nearest first
  for (Element* p = context.element().parent(); p != nullptr; p = p->parent()) {
    if (auto* r = p->asRenderObject()) chain.push_back(r);
  }
  BoxConstraints c = BoxConstraints::tight(screen);
  for (std::size_t i = chain.size(); i-- > 0;) {
    const auto& node = *chain[i];
    const auto kind = node.kind();
    const auto& p = node.props();
    const bool childFlexible = i > 0 && chain[i - 1]->kind() == "flexible";
    if (kind == "padding" || kind == "safeArea") {
      const auto e = insets(p, "padding");
      c = c.deflate(e.horizontal(), e.vertical());
    } else if (kind == "box") {
      const auto m = insets(p, "margin");
      c = c.deflate(m.horizontal(), m.vertical());
      if (p.contains("width") && p["width"].is_number()) c = tightenWidth(c, p["width"].get<double>());
      if (p.contains("height") && p["height"].is_number()) c = tightenHeight(c, p["height"].get<double>());
      if (p.contains("constraints")) {
        const auto& k = p["constraints"];
        c = c.enforce({num(k, "minWidth", 0), num(k, "maxWidth", kInfinity), num(k, "minHeight", 0),
                       num(k, "maxHeight", kInfinity)});
      }
      const auto pad = insets(p, "padding");
      c = c.deflate(pad.horizontal(), pad.vertical());
      if (p.contains("alignment")) c = loosen(c);
    } else if (kind == "constrained") {
      const auto& k = p["constraints"];
      c = c.enforce({num(k, "minWidth", 0), num(k, "maxWidth", kInfinity), num(k, "minHeight", 0),
                     num(k, "maxHeight", kInfinity)});
    } else if (kind == "align" || kind == "fitted") {
      c = loosen(c);
    } else if (kind == "stack") {
      if (p.value("fit", "loose") != "expand") c = loosen(c);
    } else if (kind == "positioned") {
      c = loosen(c);
      if (p.contains("width")) c = tightenWidth(c, num(p, "width", 0));
      if (p.contains("height")) c = tightenHeight(c, num(p, "height", 0));
    } else if (kind == "row" || kind == "column") {
      const bool row = kind == "row";
      const bool stretch = p.value("crossAxisAlignment", "center") == "stretch";
      BoxConstraints next = c;
      if (row) {
        next.minWidth = 0;
        if (!childFlexible) next.maxWidth = kInfinity;
        if (!stretch) next.minHeight = 0;
      } else {
        next.minHeight = 0;
        if (!childFlexible) next.maxHeight = kInfinity;
        if (!stretch) next.minWidth = 0;
      }
      c = next;
    } else if (kind == "scrollView" || kind == "list" || kind == "grid") {
      if (p.value("axis", "vertical") == "vertical") {
        c.minHeight = 0;
        c.maxHeight = kInfinity;
      } else {
        c.minWidth = 0;
        c.maxWidth = kInfinity;
      }
    } else if (kind == "scaffold") {
      c.maxHeight = std::max(0.0, c.maxHeight - num(p, "bottomInset", 0));
      c.minHeight = std::min(c.minHeight, c.maxHeight);
    }
  }
  return c;
}

WidgetPtr LayoutBuilder::build(BuildContext& context) const { return _builder(context, constraintsAt(context)); }

}  // namespace tk
