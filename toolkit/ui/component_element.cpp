/*
 * Runs the elements that hold a single child: a rebuild asks for a widget and reconciles the held
 * child with it. Inherited elements publish themselves in a map handed down the tree and record
 * who read them, so a changed widget marks just the readers it concerns. Stateful elements also
 * drive a state from initState to dispose, in step with mounting, updates, moves and removal. An
 * update puts the new widget in place first, then tells dependents or the state, then forces a
 * rebuild.
 */
#include "toolkit/ui/component_element.hpp"
#include "toolkit/base/exception_text.hpp"

#include <stdexcept>
#include <string>

#include "toolkit/ui/build_owner.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/proxy_widget.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

// ComponentElement

void ComponentElement::forEachChild(FunctionRef<void(Element&)> visit) const {
  if (_child) visit(*_child);
}

void ComponentElement::mount(Element* parent) {
  Element::mount(parent);
  firstBuild();
}

// An exception from build is reported and turned into an error widget, so the rebuild of the rest
// of the tree carries on. While updateChild runs, _child is empty because ownership has moved into
// the call.
void ComponentElement::performRebuild() {
  WidgetPtr built;
  try {
    built = build();
  } catch (...) {
    auto error = std::current_exception();
    owner().reportBuildError(error);
    built = WidgetPtr(ErrorWidget(widget().typeName() + ": " + describeException(error)));
  }
  _child = updateChild(std::move(_child), built);
}

std::unique_ptr<Element> ComponentElement::forgetChild(Element& child) {
  if (_child.get() != &child) return nullptr;
  owner().markRenderChanged();
  return std::move(_child);
}

// Proxy and inherited

std::unique_ptr<Element> ProxyWidget::createElement() const { return std::make_unique<ProxyElement>(nullptr); }

// The old widget is held in a local because Element::update replaces the element's own reference,
// and updated still needs both widgets to compare.
void ProxyElement::update(const WidgetPtr& newWidget) {
  WidgetPtr old = widgetPtr();
  Element::update(newWidget);
  updated(static_cast<const ProxyWidget&>(*old));
  rebuild(true);
}

std::unique_ptr<Element> InheritedWidget::createElement() const { return std::make_unique<InheritedElement>(nullptr); }

InheritedElement::~InheritedElement() = default;

std::vector<std::type_index> InheritedElement::inheritanceKeys() const {
  const Widget& w = widget();
  return {typeid(w)};
}

// Copies the parent's map and writes its own keys last, so a nearer element hides a farther one
// with the same key. The base version in Element just shares the parent's map.
void InheritedElement::updateInheritance() {
  auto map = parent() != nullptr && parent()->_inherited ? std::make_shared<InheritedMap>(*parent()->_inherited)
                                                         : std::make_shared<InheritedMap>();
  for (const auto& key : inheritanceKeys()) (*map)[key] = this;
  _inherited = std::move(map);
}

void InheritedElement::addDependent(Element& dependent, BuildContext::DependencyCheck changed) {
  auto& entry = _dependents[&dependent];
  const auto generation = dependent.buildGeneration();
  if (entry.generation != generation) {
    // A new build of the dependent: what it reads is what this build reads.
    entry.generation = generation;
    entry.whole = false;
    entry.checks.clear();
  }
  if (changed) {
    entry.checks.push_back(std::move(changed));
  } else {
    // One read without a check outweighs the selectors: any notification then rebuilds this
    // dependent.
    entry.whole = true;
  }
}

void InheritedElement::removeDependent(Element& dependent) { _dependents.erase(&dependent); }

void InheritedElement::notifyDependents(bool force) {
  std::vector<Element*> changed;
  for (auto& [element, entry] : _dependents) {
    bool hit = force || entry.whole;
    for (std::size_t i = 0; !hit && i < entry.checks.size(); ++i) {
      try {
        hit = entry.checks[i]();
      } catch (...) {
        hit = true;  // a failing selector rebuilds, and fails again where it can be seen
      }
    }
    if (hit) changed.push_back(element);
    // After a forced notification the old selectors may refer to replaced
    // objects: until the next build, any change rebuilds.
    if (force) {
      entry.checks.clear();
      entry.whole = true;
    }
  }
  // Called only after the walk, so no override runs while _dependents is being iterated.
  for (auto* element : changed) element->didChangeDependencies();
}

void InheritedElement::updated(const ProxyWidget& oldWidget) {
  if (static_cast<const InheritedWidget&>(widget()).updateShouldNotify(static_cast<const InheritedWidget&>(oldWidget))) {
    notifyDependents();
  }
}

// Stateless

std::unique_ptr<Element> StatelessWidget::createElement() const { return std::make_unique<StatelessElement>(nullptr); }

void StatelessElement::update(const WidgetPtr& newWidget) {
  Element::update(newWidget);
  rebuild(true);
}

// Stateful

std::unique_ptr<Element> StatefulWidget::createElement() const { return std::make_unique<StatefulElement>(nullptr); }

StatefulElement::StatefulElement(WidgetPtr widget) : ComponentElement(std::move(widget)) {}

StatefulElement::~StatefulElement() {
  if (_state) _state->_element = nullptr;
}

WidgetPtr StatefulElement::build() { return _state->build(*this); }

// The state gets _element and _widget before initState, so it can use them there. _initialized
// turns true only after both calls return; if either throws, the state's own deactivate and
// dispose are skipped later.
void StatefulElement::firstBuild() {
  _state = StatefulWidget::createStateOf(widgetPtr());
  if (!_state) throw std::logic_error(widget().typeName() + ".createState() returned no state");
  _state->_element = this;
  _state->_widget = widgetPtr();
  _state->initState();
  _state->didChangeDependencies();
  _initialized = true;
  rebuild(true);
}

void StatefulElement::performRebuild() {
  if (_dependenciesChanged) {
    // However many ancestors changed since the last build, the state hears of it once, just before
    // building.
    _dependenciesChanged = false;
    _state->didChangeDependencies();
  }
  ComponentElement::performRebuild();
}

void StatefulElement::didChangeDependencies() {
  _dependenciesChanged = true;
  Element::didChangeDependencies();
}

void StatefulElement::update(const WidgetPtr& newWidget) {
  WidgetPtr old = widgetPtr();
  Element::update(newWidget);
  _state->_widget = newWidget;
  _state->didUpdateWidgetBase(*old);
  rebuild(true);
}

void StatefulElement::activate() {
  Element::activate();
  _state->activate();
  markNeedsBuild();
}

void StatefulElement::deactivate() {
  if (_state && _initialized) {
    try {
      // Runs before Element::deactivate, while the element still counts as active and keeps its
      // dependencies.
      _state->deactivate();
    } catch (...) {
      owner().reportBuildError(std::current_exception());
    }
  }
  Element::deactivate();
}

void StatefulElement::unmount() {
  // Makes the element defunct first, so a markNeedsBuild from dispose does nothing. The state's
  // _element is cleared only after dispose, which can therefore still reach the element.
  Element::unmount();
  auto state = std::move(_state);
  if (!state) return;
  // A state whose initState failed is released without dispose.
  if (_initialized) {
    try {
      state->dispose();
    } catch (...) {
      owner().reportBuildError(std::current_exception());
    }
  }
  if (state->_tickers) state->_tickers->disableAll();
  state->_element = nullptr;
}

}  // namespace tk
