#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "toolkit/ui/animation/ticker.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class Element;
class StatefulElement;

// The mutable part of a stateful widget, kept by its element across rebuilds.
// The element owns it through a shared_ptr, so a coroutine can hold it
// (`auto self = retain(this);`) and check `mounted()` after each wait: once
// disposed, mounted() is false and nothing of the tree may be touched.
// A state is a ticker provider: animations made with it stop when it goes.
class StateBase : public std::enable_shared_from_this<StateBase>, public TickerProvider {
 public:
  // Made by the element, through StatefulWidget::createStateOf: the widget is
  // already set, so a constructor may read `widget()`.
  StateBase();
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;
  ~StateBase() override;

  bool mounted() const noexcept { return _element != nullptr; }
  // The state's place in the tree; throws once the state is disposed.
  BuildContext& context() const;
  const Widget& widgetBase() const noexcept { return *_widget; }

  std::unique_ptr<Ticker> createTicker(Ticker::Callback callback) override;

 protected:
  // Once, when inserted into the tree.
  virtual void initState() {}
  // After initState, and whenever an inherited value this state read changes.
  virtual void didChangeDependencies() {}
  virtual void didUpdateWidgetBase(const Widget& /*oldWidget*/) {}
  virtual WidgetPtr build(BuildContext& context) = 0;
  // Removed from the tree; it may come back in the same frame (global keys).
  virtual void deactivate() {}
  virtual void activate() {}
  // Removed for good. Called exactly once.
  virtual void dispose() {}

  // Runs `change` and schedules a rebuild. Calling it after dispose is an error.
  void setState(const std::function<void()>& change = {});

  // A strong reference for coroutines: `auto self = retain(this);`.
  template <class S>
  static std::shared_ptr<S> retain(S* state) {
    return std::static_pointer_cast<S>(state->shared_from_this());
  }

 private:
  friend class StatefulElement;
  StatefulElement* _element = nullptr;
  WidgetPtr _widget;
  std::unique_ptr<detail::TickerGroup> _tickers;
};

// The state of widget type W: `class CounterState : public tk::State<Counter>`.
template <class W>
class State : public StateBase {
 public:
  const W& widget() const noexcept { return static_cast<const W&>(widgetBase()); }

 protected:
  virtual void didUpdateWidget(const W& /*oldWidget*/) {}

 private:
  void didUpdateWidgetBase(const Widget& oldWidget) final { didUpdateWidget(static_cast<const W&>(oldWidget)); }
};

}  // namespace tk
