/*
 * Rebuilds the elements marked dirty and unmounts those taken out of the tree. Marking puts an
 * element on one list, which buildScope works through by depth; removal puts it on a second list,
 * from which it can be taken back until finalizeTree unmounts what is left. The first list holds
 * bare pointers, so an element must be forgotten there before it is destroyed.
 */
#include "toolkit/ui/build_owner.hpp"

#include <algorithm>

#include "toolkit/ui/element.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

BuildOwner::~BuildOwner() {
  // Whatever is still inactive goes now.
  finalizeTree();
}

void BuildOwner::scheduleBuildFor(Element& element) {
  if (element._inDirtyList) return;
  element._inDirtyList = true;
  _dirty.push_back(&element);
  _dirtyNeedsSort = true;
  if (!_inBuildScope && onBuildScheduled) onBuildScheduled();
}

void BuildOwner::buildScope() {
  if (_dirty.empty()) return;
  _inBuildScope = true;
  std::size_t index = 0;
  auto byDepth = [](const Element* a, const Element* b) {
    return (a ? a->depth() : -1) < (b ? b->depth() : -1);
  };
  while (index < _dirty.size()) {
    // A rebuild can append elements, so the unvisited part is sorted again: with depths 2 and 5
    // waiting, a new 3 runs between them. Blanked entries count as -1.
    if (_dirtyNeedsSort) {
      std::stable_sort(_dirty.begin() + static_cast<std::ptrdiff_t>(index), _dirty.end(), byDepth);
      _dirtyNeedsSort = false;
    }
    Element* element = _dirty[index++];
    if (element == nullptr) continue;
    element->_inDirtyList = false;
    // An inactive element is skipped but stays dirty, and is queued again on activation.
    if (element->isActive() && element->isDirty()) element->rebuild();
  }
  for (auto* e : _dirty) {
    if (e != nullptr) e->_inDirtyList = false;
  }
  _dirty.clear();
  _inBuildScope = false;
}

void BuildOwner::finalizeTree() {
  // Unmounting may deactivate more (a disposing state rarely does): loop.
  while (!_inactive.empty()) {
    auto inactive = std::move(_inactive);
    _inactive.clear();
    for (auto& element : inactive) {
      Element::unmountRecursively(*element);
      markRenderChanged();
    }
  }
}

void BuildOwner::addInactive(std::unique_ptr<Element> element) { _inactive.push_back(std::move(element)); }

std::unique_ptr<Element> BuildOwner::takeInactive(Element& element) {
  for (auto it = _inactive.begin(); it != _inactive.end(); ++it) {
    if (it->get() == &element) {
      auto owned = std::move(*it);
      _inactive.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void BuildOwner::forgetDirty(Element& element) {
  // During a build scope the list is being walked by index: blank the entry.
  if (_inBuildScope) {
    std::replace(_dirty.begin(), _dirty.end(), &element, static_cast<Element*>(nullptr));
  } else {
    std::erase(_dirty, &element);
  }
  element._inDirtyList = false;
}

void BuildOwner::reportBuildError(std::exception_ptr error) { _binding.reportError(std::move(error)); }

}  // namespace tk
