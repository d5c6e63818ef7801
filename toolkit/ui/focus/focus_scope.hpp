#pragma once

#include <functional>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

// Offers a focus scope to the subtree: `FocusScope::of(context).unfocus()`.
class FocusScope final : public InheritedWidget {
 public:
  FocusScope(FocusScopeNode& node, WidgetPtr child) : InheritedWidget(std::move(child)), _node(&node) {}

  FocusScopeNode& node() const noexcept { return *_node; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return _node != static_cast<const FocusScope&>(old)._node;
  }
  // The nearest scope, or the root scope.
  static FocusScopeNode& of(BuildContext& context);

 private:
  FocusScopeNode* _node;
};

struct FocusOptions {
  FocusNode* focusNode = nullptr;  // owned by the caller; a node of its own when null
  bool autofocus = false;
  Callback<void(bool)> onFocusChange;
};

// Puts a focus node in the nearest scope, tells `onFocusChange` of every change
// and takes the focus at once with `autofocus`.
class Focus final : public StatefulWidget {
 public:
  Focus(FocusOptions options, WidgetPtr child) : _options(std::move(options)), _child(std::move(child)) {}
  std::shared_ptr<StateBase> createState() const override;
  const FocusOptions& options() const noexcept { return _options; }
  const WidgetPtr& child() const noexcept { return _child; }

 private:
  FocusOptions _options;
  WidgetPtr _child;
};

}  // namespace tk
