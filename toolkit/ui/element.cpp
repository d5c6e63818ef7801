/*
 * Carries one node of the widget tree through mounting, updating, rebuilding, moving and
 * unmounting. Matching a new widget against an existing child decides whether that child is kept,
 * and with it the state it holds. A removed child first becomes inactive and goes to the build
 * owner; one with a global key can be fetched back from there or from another parent, and what
 * remains is unmounted later. Reads of inherited values go through a map passed down the tree and
 * are recorded on both sides, so leaving the tree can undo them.
 */
#include "toolkit/ui/element.hpp"
#include "toolkit/base/exception_text.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <stdexcept>

#include "toolkit/ui/build_owner.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

Element::Element(WidgetPtr widget) : _widget(std::move(widget)) {}

Element::~Element() {
  // The build owner and the inherited elements keep bare pointers to this element, so both must
  // let go of it before it is gone.
  if (_inDirtyList && _owner != nullptr) _owner->forgetDirty(*this);
  // Normally done by unmount; here for an element that never finished mounting.
  if (_widget) {
    if (auto* slot = _widget->key().globalSlot(); slot != nullptr && slot->element == this) slot->element = nullptr;
  }
  removeDependencies();
}

WidgetsBinding& Element::binding() const { return _owner->binding(); }

bool Element::canUpdate(const Widget& oldWidget, const Widget& newWidget) {
  return typeid(oldWidget) == typeid(newWidget) && oldWidget.key() == newWidget.key();
}

std::unique_ptr<Element> Element::inflate(const WidgetPtr& widget) {
  auto element = widget->createElement();
  element->_widget = widget;
  return element;
}

void Element::forEachChild(FunctionRef<void(Element&)> /*visit*/) const {}

RenderObjectElement* Element::renderObject() {
  if (auto* r = asRenderObject()) return r;
  RenderObjectElement* found = nullptr;
  forEachChild([&](Element& child) {
    if (found == nullptr) found = child.renderObject();
  });
  return found;
}

InheritedElement* Element::findInheritedElement(std::type_index key) const {
  if (!_inherited) return nullptr;
  auto it = _inherited->find(key);
  return it == _inherited->end() ? nullptr : it->second;
}

const Widget* Element::dependOnInherited(std::type_index widgetType, std::function<bool(const Widget&)> changed) {
  auto* ancestor = findInheritedElement(widgetType);
  if (ancestor == nullptr) return nullptr;
  DependencyCheck check;
  // The check reads the ancestor's widget when it runs, not now: by then ProxyElement::update has
  // put the new widget in place.
  if (changed) check = [ancestor, fn = std::move(changed)] { return fn(ancestor->widget()); };
  if (std::find(_dependencies.begin(), _dependencies.end(), ancestor) == _dependencies.end()) {
    _dependencies.push_back(ancestor);
  }
  ancestor->addDependent(*this, std::move(check));
  return &ancestor->widget();
}

const Widget* Element::inheritedWidget(std::type_index widgetType) const {
  auto* e = findInheritedElement(widgetType);
  return e == nullptr ? nullptr : &e->widget();
}

std::shared_ptr<void> Element::providerValue(std::type_index tag) {
  auto* e = findInheritedElement(tag);
  return e == nullptr ? nullptr : e->providedValue();
}

void Element::watchProvider(std::type_index tag, DependencyCheck changed) {
  auto* ancestor = findInheritedElement(tag);
  if (ancestor == nullptr) return;
  if (std::find(_dependencies.begin(), _dependencies.end(), ancestor) == _dependencies.end()) {
    _dependencies.push_back(ancestor);
  }
  ancestor->addDependent(*this, std::move(changed));
}

void Element::visitAncestorStates(FunctionRef<bool(StateBase&)> visit) const {
  for (Element* p = _parent; p != nullptr; p = p->_parent) {
    if (auto* s = p->stateOrNull()) {
      if (!visit(*s)) return;
    }
  }
}

void Element::visitAncestorWidgets(FunctionRef<bool(const Widget&)> visit) const {
  for (Element* p = _parent; p != nullptr; p = p->_parent) {
    if (!visit(p->widget())) return;
  }
}

void Element::markNeedsBuild() {
  if (_lifecycle == Lifecycle::inactive) {
    _dirty = true;  // built again when it comes back
    return;
  }
  if (_lifecycle != Lifecycle::active) return;
  // Both flags matter: an element can be dirty yet off the list, after buildScope passed it over
  // while inactive, and must then be queued.
  if (_dirty && _inDirtyList) return;
  _dirty = true;
  _owner->scheduleBuildFor(*this);
}

void Element::rebuild(bool force) {
  if (_lifecycle != Lifecycle::active || (!_dirty && !force)) return;
  // Cleared before building, so a mark made during the build queues another one. The new
  // generation makes addDependent discard what the previous build read.
  _dirty = false;
  ++_buildGeneration;
  performRebuild();
}

void Element::didChangeDependencies() { markNeedsBuild(); }

void Element::mountAsRoot(BuildOwner& owner) {
  _owner = &owner;
  mount(nullptr);
}

void Element::unmountAsRoot() {
  if (_lifecycle == Lifecycle::active) deactivateRecursively(*this);
  unmountRecursively(*this);
}

void Element::mount(Element* parent) {
  _parent = parent;
  if (parent != nullptr) {
    _owner = parent->_owner;
    _depth = parent->_depth + 1;
  }
  // Set to active before the key check, so that when a duplicate throws, inflateWidget finds a
  // mounted element to undo. Undoing leaves the other element's claim on the key alone, as unmount
  // clears the slot only when it points to this element.
  _lifecycle = Lifecycle::active;
  if (auto* slot = _widget->key().globalSlot()) {
    if (slot->element != nullptr && slot->element != this) {
      throw std::logic_error("Duplicate GlobalKey: " + _widget->typeName() + " is already in the tree");
    }
    slot->element = this;
  }
  updateInheritance();
}

void Element::update(const WidgetPtr& newWidget) { _widget = newWidget; }

void Element::updateInheritance() { _inherited = _parent != nullptr ? _parent->_inherited : nullptr; }

std::unique_ptr<Element> Element::forgetChild(Element& /*child*/) { return nullptr; }

void Element::activate() {
  const bool hadDependencies = _hadDependencies;
  _hadDependencies = false;
  _lifecycle = Lifecycle::active;
  updateInheritance();
  if (_dirty) _owner->scheduleBuildFor(*this);
  // Deactivation dropped the dependencies, and the new place may have other ancestors. This gets
  // the element built again, and that build registers its reads afresh.
  if (hadDependencies) didChangeDependencies();
}

void Element::deactivate() {
  _hadDependencies = !_dependencies.empty();
  removeDependencies();
  _lifecycle = Lifecycle::inactive;
}

void Element::removeDependencies() {
  for (auto* ancestor : _dependencies) ancestor->removeDependent(*this);
  _dependencies.clear();
}

void Element::unmount() {
  if (auto* slot = _widget->key().globalSlot(); slot != nullptr && slot->element == this) slot->element = nullptr;
  removeDependencies();
  if (_inDirtyList) _owner->forgetDirty(*this);
  _lifecycle = Lifecycle::defunct;
}

// Settles what becomes of one child: without a new widget it is removed; the very same widget
// object returns it untouched, with no rebuild; a widget of equal type and key updates it;
// anything else replaces it. The caller gives up ownership and must store the result, which is
// null only when newWidget is.
std::unique_ptr<Element> Element::updateChild(std::unique_ptr<Element> child, const WidgetPtr& newWidget) {
  if (!newWidget) {
    if (child) deactivateChild(std::move(child));
    return nullptr;
  }
  if (child) {
    if (child->_widget.get() == newWidget.get()) return child;
    if (canUpdate(*child->_widget, *newWidget)) {
      try {
        child->update(newWidget);
        return child;
      } catch (...) {
        // A failing update (a throwing didUpdateWidget) puts an error in its place.
        const auto error = std::current_exception();
        deactivateChild(std::move(child));
        return inflateError(error, *newWidget);
      }
    }
    deactivateChild(std::move(child));
  }
  try {
    return inflateWidget(newWidget);
  } catch (...) {
    return inflateError(std::current_exception(), *newWidget);
  }
}

std::unique_ptr<Element> Element::inflateError(std::exception_ptr error, const Widget& failed) {
  _owner->reportBuildError(error);
  const std::string what = describeException(error);
  auto element = inflate(WidgetPtr(ErrorWidget(failed.typeName() + ": " + what)));
  element->mount(this);
  return element;
}

// Matches old children to new widgets so that elements survive inserts, removals and reordering.
// With old keys A B C D and new keys A C B D, all of one type, A matches at the head and D at the
// tail. The middle maps B to 1 and C to 2, so C and B are each found by key and change places. Old
// middle children left unmatched are deactivated, and D is updated last.
void Element::updateChildren(std::vector<std::unique_ptr<Element>>& children,
                             std::span<const WidgetPtr> newWidgets) {
  std::erase(children, nullptr);  // children a global key took elsewhere
  const std::size_t newCount = newWidgets.size();
  std::vector<std::unique_ptr<Element>> result(newCount);
  std::size_t newTop = 0;
  std::size_t oldTop = 0;
  std::size_t newBottom = newCount;
  std::size_t oldBottom = children.size();

  // Matching heads: updated in place.
  while (oldTop < oldBottom && newTop < newBottom && canUpdate(children[oldTop]->widget(), *newWidgets[newTop])) {
    result[newTop] = updateChild(std::move(children[oldTop]), newWidgets[newTop]);
    ++oldTop;
    ++newTop;
  }
  // Matching tails: updated after the middle, in order.
  while (oldTop < oldBottom && newTop < newBottom &&
         canUpdate(children[oldBottom - 1]->widget(), *newWidgets[newBottom - 1])) {
    --oldBottom;
    --newBottom;
  }
  // The middle: keyed children are found by key, the others in order.
  std::unordered_map<Key, std::size_t> keyed;
  std::size_t nextUnkeyed = oldTop;
  const bool middle = oldTop < oldBottom;
  if (middle) {
    for (std::size_t i = oldTop; i < oldBottom; ++i) {
      const Key& k = children[i]->widget().key();
      // emplace keeps the first of several equal keys; later ones stay unmatched and are
      // deactivated below.
      if (!k.isNull()) keyed.emplace(k, i);
    }
  }
  for (std::size_t i = newTop; i < newBottom; ++i) {
    std::unique_ptr<Element> match;
    if (middle) {
      const Key& k = newWidgets[i]->key();
      if (!k.isNull()) {
        // A child already taken is null here, so a second widget with the same key finds no match.
        if (auto it = keyed.find(k); it != keyed.end() && children[it->second] &&
                                     canUpdate(children[it->second]->widget(), *newWidgets[i])) {
          match = std::move(children[it->second]);
        }
      } else {
        while (nextUnkeyed < oldBottom &&
               (!children[nextUnkeyed] || !children[nextUnkeyed]->widget().key().isNull())) {
          ++nextUnkeyed;
        }
        // A mismatch leaves the cursor where it is, so the same old child is offered to the next
        // unkeyed widget.
        if (nextUnkeyed < oldBottom && canUpdate(children[nextUnkeyed]->widget(), *newWidgets[i])) {
          match = std::move(children[nextUnkeyed]);
          ++nextUnkeyed;
        }
      }
    }
    result[i] = updateChild(std::move(match), newWidgets[i]);
  }
  for (std::size_t i = oldTop; i < oldBottom; ++i) {
    if (children[i]) deactivateChild(std::move(children[i]));
  }
  for (std::size_t i = newBottom, j = oldBottom; i < newCount; ++i, ++j) {
    result[i] = updateChild(std::move(children[j]), newWidgets[i]);
  }
  children = std::move(result);
}

std::unique_ptr<Element> Element::inflateWidget(const WidgetPtr& widget) {
  if (auto* slot = widget->key().globalSlot(); slot != nullptr && slot->element != nullptr) {
    if (auto retaken = retakeGlobal(widget)) return retaken;
  }
  auto element = inflate(widget);
  try {
    element->mount(this);
  } catch (...) {
    // Undo what the failed mount did (states disposed, handlers and keys
    // released) before the element goes.
    if (element->_lifecycle == Lifecycle::active) deactivateRecursively(*element);
    if (element->_lifecycle == Lifecycle::inactive) unmountRecursively(*element);
    throw;
  }
  return element;
}

// Moves the element that holds this global key to a new parent, with its subtree and states
// intact. An inactive one comes from the build owner, an active one from its present parent, which
// may decline by returning null. The new widget is applied only after activation, because rebuild
// ignores an element that is not active.
std::unique_ptr<Element> Element::retakeGlobal(const WidgetPtr& widget) {
  Element* existing = widget->key().globalSlot()->element;
  if (!canUpdate(existing->widget(), *widget)) return nullptr;  // mount reports the duplicate
  // Moving an element below itself would close a loop of parents. The throw ends in updateChild,
  // which shows an error widget instead.
  for (Element* p = this; p != nullptr; p = p->_parent) {
    if (p == existing) throw std::logic_error("A GlobalKey was moved under its own subtree");
  }
  std::unique_ptr<Element> owned;
  if (existing->_lifecycle == Lifecycle::inactive) {
    owned = _owner->takeInactive(*existing);
  } else if (existing->_parent != nullptr) {
    owned = existing->_parent->forgetChild(*existing);
    if (owned) {
      owned->_parent = nullptr;
      deactivateRecursively(*owned);
    }
  }
  if (!owned) return nullptr;
  owned->activateWithParent(this);
  return updateChild(std::move(owned), widget);
}

// The child is not destroyed yet: it waits with the build owner, where its global key can reclaim
// it before finalizeTree runs.
void Element::deactivateChild(std::unique_ptr<Element> child) {
  child->_parent = nullptr;
  deactivateRecursively(*child);
  _owner->addInactive(std::move(child));
}

void Element::activateWithParent(Element* parent) {
  _parent = parent;
  updateDepth(parent->_depth);
  activateRecursively(*this);
}

// Depth only grows. An element at depth 3 moved under a parent at depth 5 becomes 6, and its
// children are raised in turn; moved under a parent at depth 1 it stays 3. That is still deeper
// than the parent, which is what the build order needs, and the walk can stop because descendants
// are deeper already.
void Element::updateDepth(int parentDepth) {
  const int expected = parentDepth + 1;
  if (_depth < expected) {
    _depth = expected;
    forEachChild([&](Element& child) { child.updateDepth(expected); });
  }
}

void Element::deactivateRecursively(Element& e) {
  e.deactivate();
  e.forEachChild([](Element& child) { deactivateRecursively(child); });
}

// Parents go first, since updateInheritance takes over the map its parent has just renewed.
void Element::activateRecursively(Element& e) {
  e.activate();
  e.forEachChild([](Element& child) { activateRecursively(child); });
}

// Children go first, so a state is disposed while the states above it in the subtree still exist.
void Element::unmountRecursively(Element& e) {
  e.forEachChild([](Element& child) { unmountRecursively(child); });
  e.unmount();
}

void BuildContext::throwProviderNotFound(const std::type_info& type) const {
  throw ProviderNotFoundError("No provider of " + demangledTypeName(type) + " above " + widget().typeName() +
                              ": provide it in a ProviderScope above this widget");
}

}  // namespace tk
