#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/ui/render_object_widget.hpp"

namespace ios {

class UIView;

// A render-tree node that stands for a UIKit view: a hosting view places the
// view `makeView` makes at the node's frame and calls `updateView` on it at
// every layout. With a child the node takes the child's frame and its view
// lies over the child's; without one it fills what its parent offers.
class UIViewRepresentable final : public tk::RenderObjectWidget {
 public:
  using MakeView = std::function<std::shared_ptr<UIView>()>;
  using UpdateView = std::function<void(UIView&)>;

  // Views are kept between layouts while the node at the same place has the
  // same `viewKind`.
  UIViewRepresentable(std::string viewKind, MakeView makeView, UpdateView updateView = {},
                      tk::WidgetPtr child = nullptr);

  std::string_view kind() const override { return "uiViewRepresentable"; }
  std::span<const tk::WidgetPtr> children() const override { return _children; }
  void writeProps(nlohmann::ordered_json& props) const override;
  // Factories cannot be compared: a new node is always laid out again.
  bool sameRenderProps(const RenderObjectWidget& /*oldWidget*/) const override { return false; }
  tk::Size performLayout(tk::LayoutContext& context, const tk::BoxConstraints& constraints) const override;

  [[nodiscard]] const std::string& viewKind() const noexcept { return _viewKind; }
  // A view from the factory; none when there is no factory.
  [[nodiscard]] std::shared_ptr<UIView> makeView() const;
  void updateView(UIView& view) const;

 private:
  std::string _viewKind;
  MakeView _makeView;
  UpdateView _updateView;
  tk::WidgetList _children;
};

}  // namespace ios
