#pragma once

#include <functional>
#include <memory>

#include "toolkit/ui/focus/focus_node.hpp"

namespace tk {

// Knows which node has the focus (the primary focus) and tells the nodes that
// gain or lose it. One per binding.
class FocusManager : public std::enable_shared_from_this<FocusManager> {
 public:
  FocusManager();
  FocusManager(const FocusManager&) = delete;
  FocusManager& operator=(const FocusManager&) = delete;
  ~FocusManager();

  FocusNode* primaryFocus() const noexcept { return _primary; }
  FocusScopeNode& rootScope() noexcept { return *_rootScope; }

  void setPrimaryFocus(FocusNode* node);
  // Whether the on-screen keyboard should show, told on every change.
  std::function<void(bool keyboardWanted)> onKeyboardWanted;

  void nodeGone(FocusNode& node);

 private:
  FocusNode* _primary = nullptr;
  std::unique_ptr<FocusScopeNode> _rootScope;
};

}  // namespace tk
