#pragma once

#include <memory>

#include "toolkit/ui/element.hpp"

namespace tk {

// An element that shows one child, the widget its build returns.
class ComponentElement : public Element {
 public:
  using Element::Element;

  void forEachChild(FunctionRef<void(Element&)> visit) const override;
  Element* child() const noexcept { return _child.get(); }

 protected:
  virtual WidgetPtr build() = 0;
  void mount(Element* parent) override;
  // Runs once after mounting; states start here.
  virtual void firstBuild() { rebuild(); }
  void performRebuild() override;
  std::unique_ptr<Element> forgetChild(Element& child) override;

 private:
  std::unique_ptr<Element> _child;
};

}  // namespace tk
