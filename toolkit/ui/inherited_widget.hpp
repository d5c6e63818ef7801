#pragma once

#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "toolkit/ui/proxy_widget.hpp"

namespace tk {

// A value offered to every descendant: readers that depend on it rebuild when a
// new widget says it changed (`updateShouldNotify`).
class InheritedWidget : public ProxyWidget {
 public:
  std::unique_ptr<Element> createElement() const override;
  virtual bool updateShouldNotify(const InheritedWidget& oldWidget) const = 0;

 protected:
  using ProxyWidget::ProxyWidget;
};

class InheritedElement : public ProxyElement {
 public:
  using ProxyElement::ProxyElement;
  ~InheritedElement() override;

  void addDependent(Element& dependent, BuildContext::DependencyCheck changed);
  void removeDependent(Element& dependent);
  // Tells the dependents whose part changed; with `force`, every dependent.
  void notifyDependents(bool force = false);
  std::size_t dependentCount() const noexcept { return _dependents.size(); }
  // For provider elements: the object they hand out (created at first read).
  virtual std::shared_ptr<void> providedValue() { return nullptr; }

 protected:
  // The keys descendants find this element under; its widget's type by default.
  virtual std::vector<std::type_index> inheritanceKeys() const;
  void updateInheritance() override;
  void updated(const ProxyWidget& oldWidget) override;

 private:
  struct Dependent {
    bool whole = false;
    std::uint64_t generation = 0;
    std::vector<BuildContext::DependencyCheck> checks;
  };
  std::unordered_map<Element*, Dependent> _dependents;
};

}  // namespace tk
