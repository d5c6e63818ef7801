#include "toolkit/ui/gestures/hit_test.hpp"

#include <algorithm>

#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

namespace {

using Json = nlohmann::ordered_json;

bool flag(const Json& props, const char* key) {
  auto it = props.find(key);
  return it != props.end() && it->is_boolean() && it->get<bool>();
}

std::string behaviorOf(const Json& props) {
  auto it = props.find("behavior");
  return it != props.end() && it->is_string() ? it->get<std::string>() : "deferToChild";
}

bool isStackLike(std::string_view kind) { return kind == "stack" || kind == "overlay"; }

bool isZero(const Json& props, const char* key) {
  auto it = props.find(key);
  return it != props.end() && it->is_number() && it->get<double>() == 0.0;
}

// A stack child that spans the whole stack (so it lies under any point of it).
bool covers(const RenderObjectElement& child) {
  if (child.kind() != "positioned") return true;
  const auto& p = child.props();
  return isZero(p, "left") && isZero(p, "top") && isZero(p, "right") && isZero(p, "bottom") &&
         !p.contains("width") && !p.contains("height");
}

bool hitsSelf(const RenderObjectElement& node) {
  const auto kind = node.kind();
  if (kind == "text" || kind == "image" || kind == "svg" || kind == "icon" || kind == "animatedImage" ||
      kind == "switch" || kind == "slider" || kind == "textField" || kind == "error") {
    return true;
  }
  if (kind == "box") {
    const auto& p = node.props();
    return p.contains("color") || p.contains("gradient") || p.contains("image") || p.contains("border") ||
           p.contains("dashedOutline") || p.contains("shadows");
  }
  return false;
}

class Walker {
 public:
  Walker(std::vector<const RenderObjectElement*> path, std::vector<HitEntry>& out)
      : _path(std::move(path)), _out(out) {}

  bool hit(const RenderObjectElement& node, int pathIndex) {
    const auto kind = node.kind();
    const auto& props = node.props();
    if (kind == "ignorePointer" && flag(props, "ignoring")) return false;
    if (kind == "offstage" && flag(props, "offstage")) return false;
    if (kind == "absorbPointer" && flag(props, "absorbing")) return true;

    const bool childHit = hitChildren(node, pathIndex);
    if (kind == "gesture" || kind == "listener") {
      const auto behavior = behaviorOf(props);
      const bool target = childHit || behavior == "opaque";
      if (target || behavior == "translucent") add(node);
      return target;
    }
    const bool target = childHit || hitsSelf(node);
    if (target) add(node);
    return target;
  }

 private:
  bool hitChildren(const RenderObjectElement& node, int pathIndex) {
    std::vector<const RenderObjectElement*> children;
    node.forEachRenderChild([&](RenderObjectElement& c) { children.push_back(&c); });
    if (children.empty()) return false;
    const bool onPath = pathIndex >= 0 && static_cast<std::size_t>(pathIndex) + 1 < _path.size();
    const auto kind = node.kind();

    if (onPath) {
      const auto* next = _path[static_cast<std::size_t>(pathIndex) + 1];
      if (!isStackLike(kind)) return hit(*next, pathIndex + 1);
      const auto k = static_cast<std::size_t>(std::find(children.begin(), children.end(), next) - children.begin());
      // Layers above the target's take the pointer first, then the target's, then those behind.
      for (std::size_t i = children.size(); i-- > k + 1;) {
        if (covers(*children[i]) && hit(*children[i], -1)) return true;
      }
      if (hit(*next, pathIndex + 1)) return true;
      for (std::size_t i = std::min(k, children.size()); i-- > 0;) {
        if (covers(*children[i]) && hit(*children[i], -1)) return true;
      }
      return false;
    }

    if (kind == "indexedStack") {
      const auto index = node.props().value("index", 0);
      return index >= 0 && static_cast<std::size_t>(index) < children.size() &&
             hit(*children[static_cast<std::size_t>(index)], -1);
    }
    if (isStackLike(kind)) {
      for (std::size_t i = children.size(); i-- > 0;) {
        if (covers(*children[i]) && hit(*children[i], -1)) return true;
      }
      return false;
    }
    // Inside the target, the pointer lands on its first content that takes it.
    for (const auto* child : children) {
      if (hit(*child, -1)) return true;
    }
    return false;
  }

  void add(const RenderObjectElement& node) {
    _out.push_back(HitEntry{std::string(node.kind()), node.handlers()});
  }

  std::vector<const RenderObjectElement*> _path;
  std::vector<HitEntry>& _out;
};

}  // namespace

std::vector<HitEntry> HitTester::hitTest(const RenderObjectElement& root, const RenderObjectElement& target) {
  std::vector<const RenderObjectElement*> path;
  for (const RenderObjectElement* n = &target; n != nullptr; n = n->renderParent()) {
    path.push_back(n);
    if (n == &root) break;
  }
  std::reverse(path.begin(), path.end());
  std::vector<HitEntry> out;
  if (path.empty() || path.front() != &root) return out;  // target not under root
  Walker(std::move(path), out).hit(root, 0);
  return out;
}

}  // namespace tk
