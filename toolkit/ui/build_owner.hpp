#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tk {

class Element;
class WidgetsBinding;

// Keeps the dirty elements and rebuilds them, shallowest first, during a frame;
// unmounts the elements removed during the frame once it is built.
class BuildOwner {
 public:
  explicit BuildOwner(WidgetsBinding& binding) : _binding(binding) {}
  BuildOwner(const BuildOwner&) = delete;
  BuildOwner& operator=(const BuildOwner&) = delete;
  ~BuildOwner();

  WidgetsBinding& binding() const noexcept { return _binding; }

  void scheduleBuildFor(Element& element);
  void buildScope();
  void finalizeTree();
  bool hasDirtyElements() const noexcept { return !_dirty.empty(); }
  bool inBuildScope() const noexcept { return _inBuildScope; }

  void addInactive(std::unique_ptr<Element> element);
  std::unique_ptr<Element> takeInactive(Element& element);
  void forgetDirty(Element& element);

  // A build failed: the widget shows an error node and the error goes here.
  void reportBuildError(std::exception_ptr error);

  // The render tree changed (a node's properties, handlers or children).
  void markRenderChanged() noexcept { _renderChanged = true; }
  bool takeRenderChanged() noexcept { return std::exchange(_renderChanged, false); }

  std::function<void()> onBuildScheduled;

 private:
  WidgetsBinding& _binding;
  std::vector<Element*> _dirty;
  bool _dirtyNeedsSort = false;
  bool _inBuildScope = false;
  bool _renderChanged = true;
  std::vector<std::unique_ptr<Element>> _inactive;
};

}  // namespace tk
