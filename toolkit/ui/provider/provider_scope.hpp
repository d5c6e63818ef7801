#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

// One object a ProviderScope hands out, by type.
struct ProviderEntry {
  std::type_index tag = typeid(void);
  std::string typeName;
  std::shared_ptr<void> existing;                                 // handed out as is
  std::function<std::shared_ptr<void>(BuildContext&)> create;     // or made at first read
  std::function<ChangeNotifier*(const std::shared_ptr<void>&)> notifier;  // set for change notifiers
  bool disposeCreated = true;  // a created change notifier is disposed with the scope
};

// `Provide<T>::value(object)` hands out an object that already exists;
// `Provide<T>::lazy(factory)` creates it the first time something reads it. A
// change notifier rebuilds its watchers when it notifies.
template <class T>
struct Provide {
  static ProviderEntry value(std::shared_ptr<T> object) {
    ProviderEntry e = base();
    e.existing = std::move(object);
    return e;
  }
  static ProviderEntry lazy(std::function<std::shared_ptr<T>(BuildContext&)> factory, bool disposeCreated = true) {
    ProviderEntry e = base();
    e.create = [factory = std::move(factory)](BuildContext& c) -> std::shared_ptr<void> { return factory(c); };
    e.disposeCreated = disposeCreated;
    return e;
  }

 private:
  static ProviderEntry base() {
    ProviderEntry e;
    e.tag = typeid(detail::ProviderTag<T>);
    e.typeName = demangledTypeName(typeid(T));
    if constexpr (std::is_base_of_v<ChangeNotifier, T>) {
      e.notifier = [](const std::shared_ptr<void>& p) -> ChangeNotifier* { return static_cast<T*>(p.get()); };
    }
    return e;
  }
};

// App-wide objects for a subtree, in a fixed order: the factory of an entry can
// read the entries before it (`context.read<Earlier>()`). Readers use
// `context.read<T>()` (no rebuild), `watch<T>()` (rebuild on every
// notification) or `select<T>(fn)` (rebuild when fn's result changes).
class ProviderScope final : public StatelessWidget {
 public:
  ProviderScope(std::vector<ProviderEntry> entries, WidgetPtr child)
      : _entries(std::make_shared<const std::vector<ProviderEntry>>(std::move(entries))), _child(std::move(child)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const std::vector<ProviderEntry>> _entries;
  WidgetPtr _child;
};

// One entry of a scope in the tree (ProviderScope nests one per entry).
class SingleProvider final : public InheritedWidget {
 public:
  SingleProvider(ProviderEntry entry, WidgetPtr child) : InheritedWidget(std::move(child)), _entry(std::move(entry)) {}
  const ProviderEntry& entry() const noexcept { return _entry; }
  std::unique_ptr<Element> createElement() const override;
  bool updateShouldNotify(const InheritedWidget&) const override { return false; }
  std::string describe() const override { return _entry.typeName; }

 private:
  ProviderEntry _entry;
};

// Rebuilds with the provided T whenever it notifies.
template <class T>
class Consumer final : public StatelessWidget {
 public:
  explicit Consumer(std::function<WidgetPtr(BuildContext&, T&)> builder) : _builder(std::move(builder)) {}
  WidgetPtr build(BuildContext& context) const override { return _builder(context, context.watch<T>()); }

 private:
  std::function<WidgetPtr(BuildContext&, T&)> _builder;
};

}  // namespace tk
