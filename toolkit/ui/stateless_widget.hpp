#pragma once

#include "toolkit/ui/component_element.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

// A widget described entirely by its own data and what it reads from the tree.
class StatelessWidget : public Widget {
 public:
  virtual WidgetPtr build(BuildContext& context) const = 0;
  std::unique_ptr<Element> createElement() const override;

 protected:
  using Widget::Widget;
};

class StatelessElement final : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;

 protected:
  WidgetPtr build() override { return static_cast<const StatelessWidget&>(widget()).build(*this); }
  void update(const WidgetPtr& newWidget) override;
};

// Builds with a function: `tk::Builder([](tk::BuildContext& c) { ... })`.
class Builder final : public StatelessWidget {
 public:
  using BuildFn = std::function<WidgetPtr(BuildContext&)>;
  explicit Builder(BuildFn build, Key key = {}) : StatelessWidget(std::move(key)), _build(std::move(build)) {}
  WidgetPtr build(BuildContext& context) const override { return _build(context); }

 private:
  BuildFn _build;
};

}  // namespace tk
