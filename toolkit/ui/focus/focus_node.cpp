/*
 * Moves a single primary focus among nodes and tells those whose focus state may have changed. A
 * request goes from the node to its manager, which swaps the primary pointer and then notifies the
 * old and new nodes along with their enclosing scopes. Scopes and members point at each other with
 * raw pointers, so attaching, detaching and destruction must keep both sides in step. Nodes hold
 * the manager weakly, so a node may outlive it.
 */
#include "toolkit/ui/focus/focus_node.hpp"

#include <algorithm>

#include "toolkit/ui/focus/focus_manager.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

FocusNode::FocusNode(std::string debugLabel) : _debugLabel(std::move(debugLabel)) {
  if (auto* binding = WidgetsBinding::instanceOrNull()) _manager = binding->focusManagerHandle();
}

FocusNode::~FocusNode() {
  if (_scope != nullptr) _scope->detach(*this);
  if (auto m = _manager.lock()) m->nodeGone(*this);
}

FocusManager* FocusNode::manager() const {
  if (auto m = _manager.lock()) return m.get();
  // Made before the binding (a test's node): join the binding of this thread now.
  if (auto* binding = WidgetsBinding::instanceOrNull()) {
    _manager = binding->focusManagerHandle();
    return _manager.lock().get();
  }
  return nullptr;
}

bool FocusNode::hasPrimaryFocus() const {
  auto* m = manager();
  return m != nullptr && m->primaryFocus() == this;
}

bool FocusNode::hasFocus() const { return hasPrimaryFocus(); }

void FocusNode::setCanRequestFocus(bool can) {
  _canRequestFocus = can;
  // A node that may no longer take the focus must not keep it either.
  if (!can) unfocus();
}

void FocusNode::requestFocus() {
  if (!_canRequestFocus || isDisposed()) return;
  auto* m = manager();
  if (m == nullptr) return;
  // A node without a scope joins the root scope, so that traversal can reach it. The root itself
  // is left out: as its own enclosing scope it would make the walks up the scopes endless.
  if (_scope == nullptr && this != &m->rootScope()) m->rootScope().attach(*this);
  m->setPrimaryFocus(this);
}

void FocusNode::unfocus() {
  auto* m = manager();
  if (m == nullptr) return;
  auto* primary = m->primaryFocus();
  // A plain node gives up only a focus it holds itself; a scope also gives up one held anywhere
  // below it.
  if (primary == this || (primary != nullptr && dynamic_cast<FocusScopeNode*>(this) != nullptr &&
                          static_cast<FocusScopeNode*>(this)->isAncestorOf(*primary))) {
    m->setPrimaryFocus(nullptr);
  }
}

void FocusNode::dispose() {
  if (auto m = _manager.lock()) m->nodeGone(*this);
  if (_scope != nullptr) _scope->detach(*this);
  ChangeNotifier::dispose();
}

FocusScopeNode::FocusScopeNode(std::string debugLabel) : FocusNode(std::move(debugLabel)) {}

FocusScopeNode::~FocusScopeNode() {
  // Members are not owned, so they only lose their back pointer. The base destructor then takes
  // this scope out of its own enclosing scope.
  for (auto* member : _members) member->_scope = nullptr;
}

// The walk starts at the node's enclosing scope, so a scope does not count as its own ancestor.
bool FocusScopeNode::isAncestorOf(const FocusNode& node) const {
  for (auto* s = node.enclosingScope(); s != nullptr; s = s->enclosingScope()) {
    if (s == this) return true;
  }
  return false;
}

bool FocusScopeNode::hasFocus() const {
  auto* m = manager();
  if (m == nullptr || m->primaryFocus() == nullptr) return false;
  return m->primaryFocus() == this || isAncestorOf(*m->primaryFocus());
}

void FocusScopeNode::requestFocus(FocusNode& node) {
  if (node.enclosingScope() == nullptr && &node != this) attach(node);
  node.requestFocus();
}

void FocusScopeNode::unfocus() { FocusNode::unfocus(); }

void FocusScopeNode::attach(FocusNode& node) {
  // Joining the same scope again keeps the node's place in the traversal order. Joining another
  // one leaves the old scope first, so a node is a member of one scope at most.
  if (node._scope == this) return;
  if (node._scope != nullptr) node._scope->detach(node);
  node._scope = this;
  _members.push_back(&node);
}

void FocusScopeNode::detach(FocusNode& node) {
  std::erase(_members, &node);
  if (node._scope == this) node._scope = nullptr;
}

bool FocusScopeNode::nextFocus() { return moveFocus(1); }
bool FocusScopeNode::previousFocus() { return moveFocus(-1); }

bool FocusScopeNode::moveFocus(int step) {
  auto* m = manager();
  if (m == nullptr || _members.empty()) return false;
  auto it = std::find(_members.begin(), _members.end(), m->primaryFocus());
  const auto n = static_cast<int>(_members.size());
  // With three members and the focus on none of them, a forward step starts from -1 and tries 0
  // first, a backward step starts from 3 and tries 2 first. The search does not wrap: going
  // forward from the last member returns false.
  int index = it == _members.end() ? (step > 0 ? -1 : n) : static_cast<int>(it - _members.begin());
  for (int i = index + step; i >= 0 && i < n; i += step) {
    if (_members[static_cast<std::size_t>(i)]->canRequestFocus()) {
      _members[static_cast<std::size_t>(i)]->requestFocus();
      return true;
    }
  }
  return false;
}

FocusManager::FocusManager() : _rootScope(std::make_unique<FocusScopeNode>("root")) {}

FocusManager::~FocusManager() {
  _primary = nullptr;
}

void FocusManager::setPrimaryFocus(FocusNode* node) {
  if (node == _primary) return;
  FocusNode* old = _primary;
  const bool keyboardBefore = old != nullptr && old->wantsKeyboard();
  // Set before anyone is told, so that a listener asking for `hasFocus` sees the new state.
  _primary = node;
  // Everyone whose hasFocus may have changed: the two nodes and their scopes.
  std::vector<FocusNode*> told;
  // Collects a node and its scopes outwards, skipping those already there. When the focus moves
  // from a to b within one outermost scope s, the order is a, s, b, and s hears of it once.
  auto tell = [&](FocusNode* n) {
    for (FocusNode* x = n; x != nullptr; x = x->enclosingScope()) {
      if (std::find(told.begin(), told.end(), x) == told.end()) told.push_back(x);
    }
  };
  tell(old);
  tell(node);
  for (auto* n : told) {
    if (_primary != node) break;  // a listener moved the focus again; it told its own
    n->notifyFocusChange();
  }
  const bool keyboardAfter = node != nullptr && node->wantsKeyboard();
  // Moving between two nodes that both want the keyboard calls nothing, so the keyboard stays as
  // it is.
  if (keyboardBefore != keyboardAfter && onKeyboardWanted) onKeyboardWanted(keyboardAfter);
}

void FocusManager::nodeGone(FocusNode& node) {
  if (_primary == &node) {
    const bool keyboard = node.wantsKeyboard();
    // Cleared directly rather than through `setPrimaryFocus`, which would notify the listeners of
    // a node that is being disposed or destroyed.
    _primary = nullptr;
    if (keyboard && onKeyboardWanted) onKeyboardWanted(false);
  }
}

}  // namespace tk
