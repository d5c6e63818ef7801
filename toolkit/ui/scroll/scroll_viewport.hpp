#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/scroll/scroll_position.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"

// The viewport primitive under every scroll view (private to the toolkit's
// scroll views and Scrollable; apps use the widgets of scroll_view.hpp).
namespace tk {

struct ScrollViewportOptions {
  std::string kind;  // "scrollView", "list", "grid", "pageView"
  Axis axis = Axis::vertical;
  bool scrollable = true;  // the user may drag it
  EdgeInsets padding;      // around the content, scrolled with it
  bool reverse = false;    // the content starts at the bottom (the right)
  bool shrinkWrap = false;
  double cacheExtent = 250;
  nlohmann::ordered_json props = nlohmann::ordered_json::object();  // the view's own, for the render tree
  friend bool operator==(const ScrollViewportOptions&, const ScrollViewportOptions&) = default;
};

// Items a viewport builds by index during its layout.
struct ScrollViewportItems {
  std::optional<int> count;  // none: until the builder returns null
  IndexedWidgetBuilder builder;
  std::optional<double> itemExtent;
  double estimatedItemExtent = 56;
  std::optional<GridLayout> grid;
  std::optional<double> pageFraction;  // pages of this share of the viewport, centred
  int slotsPerIndex = 1;               // children per index a controller names (2: items between separators)
};

// Lays its content out at the position's offset and tells the position the
// viewport's and the content's extents. Children are clipped to it; points
// hit-test through the offset. With items, it builds them in its layout.
class ScrollViewport final : public RenderObjectWidget {
 public:
  ScrollViewport(ScrollViewportOptions options, ScrollPosition& position, WidgetPtr child);
  ScrollViewport(ScrollViewportOptions options, ScrollPosition& position, ScrollViewportItems items);

  const ScrollViewportOptions& options() const noexcept { return _options; }
  ScrollPosition& position() const noexcept { return *_position; }
  const ScrollViewportItems* items() const noexcept { return _items ? &*_items : nullptr; }

  std::string_view kind() const override { return _options.kind; }
  std::span<const WidgetPtr> children() const override { return _child; }
  void writeProps(nlohmann::ordered_json& props) const override;
  bool sameRenderProps(const RenderObjectWidget& oldWidget) const override;
  void describeHandlers(HandlerSet& handlers) const override;
  bool buildsChildrenInLayout() const override { return _items.has_value(); }

  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
  void paint(PaintContext& context) const override;
  bool paintsChild(const RenderObjectElement& self, const RenderObjectElement& child) const override;
  std::optional<Rect> childPaintClip(const RenderObjectElement& self, const RenderObjectElement&) const override {
    return Rect{0, 0, self.size().width, self.size().height};
  }
  bool hitTestSelf(const RenderObjectElement& self, Offset position) const override;
  std::unique_ptr<Element> createElement() const override;

 private:
  ScrollViewportOptions _options;
  ScrollPosition* _position;
  WidgetList _child;
  std::optional<ScrollViewportItems> _items;
};

}  // namespace tk
