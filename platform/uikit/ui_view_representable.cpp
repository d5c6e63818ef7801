/*
 * Lets a render node stand for a native view by carrying the factory and update callbacks that a
 * host calls through it. Layout goes to the base class when there is a child, and otherwise comes
 * from the constraints alone.
 */
#include "platform/uikit/ui_view_representable.hpp"

#include <utility>

#include "platform/uikit/ui_view.hpp"

namespace ios {

UIViewRepresentable::UIViewRepresentable(std::string viewKind, MakeView makeView, UpdateView updateView,
                                         tk::WidgetPtr child)
    : _viewKind(std::move(viewKind)), _makeView(std::move(makeView)), _updateView(std::move(updateView)) {
  // A null child is left out, so an empty list is what marks a bare view in layout.
  if (child) _children.push_back(std::move(child));
}

void UIViewRepresentable::writeProps(nlohmann::ordered_json& props) const { props["viewKind"] = _viewKind; }

// Offered a width of at most 320 and an unbounded height, a bare view asks for 320 by 0.
tk::Size UIViewRepresentable::performLayout(tk::LayoutContext& context, const tk::BoxConstraints& constraints) const {
  if (!_children.empty()) return RenderObjectWidget::performLayout(context, constraints);
  // A bare view takes the room offered, or nothing along an unbounded axis.
  return constraints.constrain({constraints.hasBoundedWidth() ? constraints.maxWidth : 0,
                                constraints.hasBoundedHeight() ? constraints.maxHeight : 0});
}

// Null also comes back when there is no factory, so callers have to check the result.
std::shared_ptr<UIView> UIViewRepresentable::makeView() const { return _makeView ? _makeView() : nullptr; }

void UIViewRepresentable::updateView(UIView& view) const {
  if (_updateView) _updateView(view);
}

}  // namespace ios
