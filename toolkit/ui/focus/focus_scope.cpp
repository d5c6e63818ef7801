/*
 * Connects focus nodes to the widget tree. The state uses the caller's node or makes its own,
 * listens to it from the start, and joins the nearest scope when its dependencies are resolved.
 * Because listening comes first, a focus gained by autofocus is reported too.
 */
#include "toolkit/ui/focus/focus_scope.hpp"

#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

FocusScopeNode& FocusScope::of(BuildContext& context) {
  if (const auto* scope = context.getInheritedWidgetOfExactType<FocusScope>()) return scope->node();
  return context.binding().focusManager().rootScope();
}

namespace {
class FocusState final : public State<Focus> {
 protected:
  void initState() override {
    if (widget().options().focusNode == nullptr) _own = std::make_unique<FocusNode>("Focus");
    attach(node());
  }
  void didChangeDependencies() override {
    auto& scope = FocusScope::of(context());
    // The second check matters when the widget's node is itself the scope found: it must not
    // become its own member.
    if (node().enclosingScope() != &scope && &node() != &scope) scope.attach(node());
    if (!_autofocused && widget().options().autofocus) {
      // This hook can run more than once, and a later run must not pull the focus back.
      _autofocused = true;
      node().requestFocus();
    }
  }
  void didUpdateWidget(const Focus& old) override {
    if (old.options().focusNode != widget().options().focusNode) {
      detach();
      // An own node made earlier is kept while the caller supplies one, and used again afterwards.
      if (widget().options().focusNode == nullptr && !_own) _own = std::make_unique<FocusNode>("Focus");
      attach(node());
      FocusScope::of(context()).attach(node());
    }
  }
  void dispose() override {
    detach();
    // Only the state's own node is disposed; a supplied node belongs to the caller.
    if (_own) _own->dispose();
  }
  WidgetPtr build(BuildContext&) override { return widget().child(); }

 private:
  FocusNode& node() { return widget().options().focusNode != nullptr ? *widget().options().focusNode : *_own; }
  void attach(FocusNode& n) {
    _listening = &n;
    // The starting value for comparison. A scope node is also notified when the focus moves
    // between two of its members; its `hasFocus` stays true then, and the callback is not called.
    _hadFocus = n.hasFocus();
    _listener = ScopedListener(n, [this] {
      const bool now = _listening->hasFocus();
      if (now == _hadFocus) return;
      _hadFocus = now;
      if (widget().options().onFocusChange) widget().options().onFocusChange(now);
    });
  }
  void detach() {
    _listener.reset();
    _listening = nullptr;
  }

  std::unique_ptr<FocusNode> _own;
  FocusNode* _listening = nullptr;
  ScopedListener _listener;
  bool _hadFocus = false;
  bool _autofocused = false;
};
}  // namespace

std::shared_ptr<StateBase> Focus::createState() const { return std::make_shared<FocusState>(); }

}  // namespace tk
