#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "toolkit/ui/function_ref.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class Element;
class StateBase;
class Widget;
class WidgetsBinding;

namespace detail {
template <class T>
struct ProviderTag {};
}  // namespace detail

// Thrown by read/watch/select when no provider of the type is above the reader.
class ProviderNotFoundError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Where a widget is in the tree: the handle a build method gets to read
// inherited values (theme, media, locale), providers and ancestors.
class BuildContext {
 public:
  // True when the changed part of an inherited value matters to the reader.
  using DependencyCheck = std::function<bool()>;

  virtual ~BuildContext() = default;

  virtual const Widget& widget() const = 0;
  virtual bool mounted() const = 0;
  virtual WidgetsBinding& binding() const = 0;
  virtual Element& element() = 0;

  // Inherited widgets. `dependOn…` rebuilds this reader when the widget changes;
  // with `changed`, only when `changed(newWidget)` says the part it reads changed.
  template <class W>
  const W* dependOnInheritedWidgetOfExactType() {
    return static_cast<const W*>(dependOnInherited(typeid(W), {}));
  }
  template <class W, class F>
  const W* dependOnInheritedWidgetOfExactType(F&& changed) {
    return static_cast<const W*>(dependOnInherited(
        typeid(W), [fn = std::forward<F>(changed)](const Widget& now) { return fn(static_cast<const W&>(now)); }));
  }
  template <class W>
  const W* getInheritedWidgetOfExactType() const {
    return static_cast<const W*>(inheritedWidget(typeid(W)));
  }

  template <class S>
  S* findAncestorStateOfType() const {
    S* found = nullptr;
    visitAncestorStates([&](StateBase& s) {
      found = dynamic_cast<S*>(&s);
      return found == nullptr;
    });
    return found;
  }
  template <class W>
  const W* findAncestorWidgetOfExactType() const {
    const W* found = nullptr;
    visitAncestorWidgets([&](const Widget& w) {
      if (typeid(w) == typeid(W)) found = static_cast<const W*>(&w);
      return found == nullptr;
    });
    return found;
  }

  // Providers. `read` never rebuilds this reader; `watch` rebuilds it whenever the
  // object notifies (or is replaced); `select` only when `selector`'s result changes.
  template <class T>
  T& read() {
    return *static_cast<T*>(requireProvider(typeid(detail::ProviderTag<T>), typeid(T)));
  }
  template <class T>
  T* maybeRead() {
    return static_cast<T*>(providerValue(typeid(detail::ProviderTag<T>)).get());
  }
  template <class T>
  std::shared_ptr<T> readShared() {
    requireProvider(typeid(detail::ProviderTag<T>), typeid(T));
    return std::static_pointer_cast<T>(providerValue(typeid(detail::ProviderTag<T>)));
  }
  // The provided object, or null when no provider of T is above the reader.
  template <class T>
  std::shared_ptr<T> maybeReadShared() {
    return std::static_pointer_cast<T>(providerValue(typeid(detail::ProviderTag<T>)));
  }
  template <class T>
  T& watch() {
    T& value = read<T>();
    watchProvider(typeid(detail::ProviderTag<T>), {});
    return value;
  }
  template <class T, class F>
  auto select(F&& selector) -> std::decay_t<std::invoke_result_t<F&, T&>> {
    using R = std::decay_t<std::invoke_result_t<F&, T&>>;
    T& object = read<T>();
    R value = selector(object);
    watchProvider(typeid(detail::ProviderTag<T>),
                  [&object, fn = std::forward<F>(selector), seen = value]() mutable { return !(fn(object) == seen); });
    return value;
  }

  // Low-level access behind the templates above.
  virtual const Widget* dependOnInherited(std::type_index widgetType,
                                          std::function<bool(const Widget&)> changed) = 0;
  virtual const Widget* inheritedWidget(std::type_index widgetType) const = 0;
  virtual std::shared_ptr<void> providerValue(std::type_index tag) = 0;
  virtual void watchProvider(std::type_index tag, DependencyCheck changed) = 0;
  virtual void visitAncestorStates(FunctionRef<bool(StateBase&)> visit) const = 0;
  virtual void visitAncestorWidgets(FunctionRef<bool(const Widget&)> visit) const = 0;

 private:
  void* requireProvider(std::type_index tag, const std::type_info& type) {
    auto value = providerValue(tag);
    if (!value) throwProviderNotFound(type);
    return value.get();
  }
  [[noreturn]] void throwProviderNotFound(const std::type_info& type) const;
};

}  // namespace tk
