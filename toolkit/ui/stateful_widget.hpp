/*
 * Separates a widget, which describes one configuration, from the state that outlives it. The
 * widget is only a factory: createState() is const, and the element holds the result in a
 * shared_ptr, so code that keeps a copy of that pointer can still reach the object after the
 * element is gone.
 */
#pragma once

#include <memory>

#include "toolkit/ui/component_element.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

// A widget whose element keeps a State across rebuilds.
class StatefulWidget : public Widget {
 public:
  virtual std::shared_ptr<StateBase> createState() const = 0;
  std::unique_ptr<Element> createElement() const override;
  // `widget`'s createState(), with `widget` readable from the state's constructor.
  static std::shared_ptr<StateBase> createStateOf(const WidgetPtr& widget);

 protected:
  using Widget::Widget;
};

class StatefulElement final : public ComponentElement {
 public:
  explicit StatefulElement(WidgetPtr widget);
  ~StatefulElement() override;

  StateBase* stateOrNull() const override { return _state.get(); }
  // Dereferences without a check, so call it only while _state is set; stateOrNull() tolerates an
  // empty pointer.
  StateBase& state() const { return *_state; }
  void didChangeDependencies() override;

 protected:
  WidgetPtr build() override;
  void firstBuild() override;
  void performRebuild() override;
  void update(const WidgetPtr& newWidget) override;
  void activate() override;
  void deactivate() override;
  void unmount() override;

 private:
  std::shared_ptr<StateBase> _state;
  bool _initialized = false;
  bool _dependenciesChanged = false;
};

}  // namespace tk
