#pragma once

#include "toolkit/ui/component_element.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

// A widget that shows its child unchanged and adds something beside it
// (inherited values, notification listeners, keyed subtrees).
class ProxyWidget : public Widget {
 public:
  const WidgetPtr& child() const noexcept { return _child; }
  std::unique_ptr<Element> createElement() const override;

 protected:
  explicit ProxyWidget(WidgetPtr child, Key key = {}) : Widget(std::move(key)), _child(std::move(child)) {}

 private:
  WidgetPtr _child;
};

class ProxyElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;

 protected:
  WidgetPtr build() override { return static_cast<const ProxyWidget&>(widget()).child(); }
  void update(const WidgetPtr& newWidget) override;
  // Called between taking the new widget and rebuilding the child.
  virtual void updated(const ProxyWidget& /*oldWidget*/) {}
};

// Gives a subtree a key without a widget of its own.
class KeyedSubtree final : public ProxyWidget {
 public:
  KeyedSubtree(Key key, WidgetPtr child) : ProxyWidget(std::move(child), std::move(key)) {}
};

}  // namespace tk
