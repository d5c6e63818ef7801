#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/change_notifier.hpp"

namespace tk {

class FocusManager;
class FocusScopeNode;

// Something that can hold the keyboard focus (a text field, a button). Listeners
// hear every change of `hasFocus`. Owned by whoever created it (usually a
// state, which disposes it); a node that goes away gives its focus up.
class FocusNode : public ChangeNotifier {
 public:
  explicit FocusNode(std::string debugLabel = {});
  ~FocusNode() override;

  const std::string& debugLabel() const noexcept { return _debugLabel; }
  // This node, or for a scope one of its nodes, holds the focus.
  virtual bool hasFocus() const;
  bool hasPrimaryFocus() const;

  bool canRequestFocus() const noexcept { return _canRequestFocus; }
  void setCanRequestFocus(bool can);

  void requestFocus();
  void unfocus();
  void dispose() override;

  FocusScopeNode* enclosingScope() const noexcept { return _scope; }
  // Text fields ask for the on-screen keyboard when they take the focus.
  void setWantsKeyboard(bool wants) noexcept { _wantsKeyboard = wants; }
  bool wantsKeyboard() const noexcept { return _wantsKeyboard; }

 protected:
  friend class FocusManager;
  friend class FocusScopeNode;
  void notifyFocusChange() { notifyListeners(); }
  FocusManager* manager() const;

 private:
  std::string _debugLabel;
  bool _canRequestFocus = true;
  bool _wantsKeyboard = false;
  FocusScopeNode* _scope = nullptr;
  mutable std::weak_ptr<FocusManager> _manager;
};

// A group of focus nodes: a screen, a sheet. It has the focus when one of its
// nodes has it; `nextFocus` moves through its nodes in the order they joined.
class FocusScopeNode final : public FocusNode {
 public:
  explicit FocusScopeNode(std::string debugLabel = {});
  ~FocusScopeNode() override;

  bool hasFocus() const override;
  // Gives the focus to `node` (a fresh node takes it from everyone).
  void requestFocus(FocusNode& node);
  using FocusNode::requestFocus;
  // Takes the focus from whatever node of this scope has it.
  void unfocus();
  bool nextFocus();
  bool previousFocus();

  void attach(FocusNode& node);
  void detach(FocusNode& node);
  bool isAncestorOf(const FocusNode& node) const;

 private:
  bool moveFocus(int step);
  std::vector<FocusNode*> _members;
};

}  // namespace tk
