#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/function_ref.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class BuildOwner;
class InheritedElement;
class RenderObjectElement;

using InheritedMap = std::unordered_map<std::type_index, InheritedElement*>;

// One instantiation of a widget at a place in the tree. Elements live across
// rebuilds: a new widget of the same type and key updates the element in place,
// which is how state survives. Elements are owned by their parent (the root by
// the binding) and, between being removed and the end of the frame, by the
// build owner's list of inactive elements, from which a global key may take
// them back.
class Element : public BuildContext {
 public:
  enum class Lifecycle { initial, active, inactive, defunct };

  explicit Element(WidgetPtr widget);
  ~Element() override;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // BuildContext.
  const Widget& widget() const final { return *_widget; }
  bool mounted() const final { return _lifecycle == Lifecycle::active || _lifecycle == Lifecycle::inactive; }
  WidgetsBinding& binding() const final;
  Element& element() final { return *this; }
  const Widget* dependOnInherited(std::type_index widgetType, std::function<bool(const Widget&)> changed) final;
  const Widget* inheritedWidget(std::type_index widgetType) const final;
  std::shared_ptr<void> providerValue(std::type_index tag) final;
  void watchProvider(std::type_index tag, DependencyCheck changed) final;
  void visitAncestorStates(FunctionRef<bool(StateBase&)> visit) const final;
  void visitAncestorWidgets(FunctionRef<bool(const Widget&)> visit) const final;

  const WidgetPtr& widgetPtr() const noexcept { return _widget; }
  Element* parent() const noexcept { return _parent; }
  int depth() const noexcept { return _depth; }
  Lifecycle lifecycle() const noexcept { return _lifecycle; }
  bool isActive() const noexcept { return _lifecycle == Lifecycle::active; }
  bool isDirty() const noexcept { return _dirty; }
  BuildOwner& owner() const noexcept { return *_owner; }
  InheritedElement* findInheritedElement(std::type_index key) const;

  virtual void forEachChild(FunctionRef<void(Element&)> visit) const;
  virtual StateBase* stateOrNull() const { return nullptr; }
  virtual RenderObjectElement* asRenderObject() { return nullptr; }
  // The render element this element shows as: itself, or its first below.
  RenderObjectElement* renderObject();

  void markNeedsBuild();
  // Rebuilds if dirty (or when forced); the build owner calls it in depth order.
  void rebuild(bool force = false);
  // An inherited value this element read has changed.
  virtual void didChangeDependencies();

  static bool canUpdate(const Widget& oldWidget, const Widget& newWidget);
  // A new, unmounted element for `widget`.
  static std::unique_ptr<Element> inflate(const WidgetPtr& widget);

  // Mounts the root element of a tree under `owner`.
  void mountAsRoot(BuildOwner& owner);
  // Gives the root element its next widget.
  void updateAsRoot(const WidgetPtr& widget) { update(widget); }
  // Deactivates and unmounts the whole subtree: the end of a root element.
  void unmountAsRoot();

 protected:
  virtual void mount(Element* parent);
  virtual void update(const WidgetPtr& newWidget);
  virtual void performRebuild() { _dirty = false; }
  virtual void activate();
  virtual void deactivate();
  virtual void unmount();
  virtual void updateInheritance();
  // Hands over a child that a global key moves elsewhere; nothing when not a child.
  virtual std::unique_ptr<Element> forgetChild(Element& child);

  std::unique_ptr<Element> updateChild(std::unique_ptr<Element> child, const WidgetPtr& newWidget);
  void updateChildren(std::vector<std::unique_ptr<Element>>& children, std::span<const WidgetPtr> newWidgets);
  void setWidget(WidgetPtr widget) { _widget = std::move(widget); }
  std::uint64_t buildGeneration() const noexcept { return _buildGeneration; }

  std::shared_ptr<const InheritedMap> _inherited;

 private:
  friend class BuildOwner;
  friend class InheritedElement;

  std::unique_ptr<Element> inflateWidget(const WidgetPtr& widget);
  std::unique_ptr<Element> inflateError(std::exception_ptr error, const Widget& failed);
  std::unique_ptr<Element> retakeGlobal(const WidgetPtr& widget);
  void deactivateChild(std::unique_ptr<Element> child);
  void activateWithParent(Element* parent);
  void updateDepth(int parentDepth);
  static void deactivateRecursively(Element& e);
  static void activateRecursively(Element& e);
  static void unmountRecursively(Element& e);
  void removeDependencies();

  WidgetPtr _widget;
  Element* _parent = nullptr;
  BuildOwner* _owner = nullptr;
  int _depth = 0;
  Lifecycle _lifecycle = Lifecycle::initial;
  bool _dirty = true;
  bool _inDirtyList = false;
  bool _hadDependencies = false;
  std::uint64_t _buildGeneration = 0;
  std::vector<InheritedElement*> _dependencies;
};

}  // namespace tk
