/*
 * Nests one inherited element per scope entry and keeps the provided object from its first read
 * until unmount. The entries wrap the child from last to first, so the first ends up outermost and
 * later factories can find it above them. A change notifier is listened to from creation to
 * release, and its notifications are passed on to the dependents.
 */
#include "toolkit/ui/provider/provider_scope.hpp"

#include <stdexcept>

#include "toolkit/ui/build_owner.hpp"

namespace tk {

namespace {

class ProviderElement final : public InheritedElement {
 public:
  using InheritedElement::InheritedElement;

  std::shared_ptr<void> providedValue() override {
    if (!_value) create();
    return _value;
  }

 protected:
  std::vector<std::type_index> inheritanceKeys() const override { return {entry().tag}; }

  void updated(const ProxyWidget& /*oldWidget*/) override {
    const auto& now = entry();
    // A lazy entry has no `existing`, so a rebuilt scope keeps the object it already made even
    // when the factory differs.
    if (now.existing && now.existing != _value) {  // a new object handed out
      release();
      notifyDependents(true);
    }
  }

  void unmount() override {
    release();
    InheritedElement::unmount();
  }

 private:
  const ProviderEntry& entry() const { return static_cast<const SingleProvider&>(widget()).entry(); }

  void create() {
    // A factory that reads its own type would arrive here again with `_value` still null and
    // recurse without end.
    if (_creating) throw std::logic_error("Provider of " + entry().typeName + " reads itself while being created");
    const auto& e = entry();
    if (e.existing) {
      _value = e.existing;
    } else if (e.create) {
      _creating = true;
      try {
        _value = e.create(*this);
      } catch (...) {
        // Cleared so that a later read can try the factory again.
        _creating = false;
        throw;
      }
      _creating = false;
      _created = true;
      _disposeCreated = e.disposeCreated;
    }
    if (_value && e.notifier) {
      _notifier = e.notifier(_value);
      _listener = _notifier->addListener([this] { notifyDependents(); });
    }
  }

  void release() {
    // `_notifier` points into the object `_value` holds, so detaching and disposing come before
    // the reset. Objects handed in through `existing` are never disposed here.
    if (_notifier != nullptr) {
      _notifier->removeListener(_listener);
      if (_created && _disposeCreated && !_notifier->isDisposed()) _notifier->dispose();
    }
    _notifier = nullptr;
    _created = false;
    _value.reset();
  }

  std::shared_ptr<void> _value;
  ChangeNotifier* _notifier = nullptr;
  ChangeNotifier::ListenerId _listener = 0;
  bool _created = false;
  bool _disposeCreated = true;
  bool _creating = false;
};

}  // namespace

std::unique_ptr<Element> SingleProvider::createElement() const { return std::make_unique<ProviderElement>(nullptr); }

WidgetPtr ProviderScope::build(BuildContext&) const {
  WidgetPtr child = _child;
  // Keyed by the provided type: when a scope's list of types changes, an entry
  // never takes over an element registered under another type.
  for (auto it = _entries->rbegin(); it != _entries->rend(); ++it) {
    child = keyed(Key::ofString(it->tag.name()), SingleProvider(*it, child));
  }
  return child;
}

}  // namespace tk
