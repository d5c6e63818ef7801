#pragma once

#include <cstdint>
#include <functional>

#include "toolkit/async/change_notifier.hpp"

namespace tk {

// Something that tells listeners it changed, without being changed by them
// (animations). Change notifiers are the other kind; ListenableRef takes both.
class Listenable {
 public:
  using ListenerId = std::uint64_t;
  virtual ~Listenable() = default;
  virtual ListenerId addListener(std::function<void()> listener) const = 0;
  virtual void removeListener(ListenerId id) const = 0;
};

// A non-owning handle on a Listenable or a ChangeNotifier, for widgets that
// rebuild when it notifies. The object must outlive the widgets listening.
class ListenableRef {
 public:
  ListenableRef(const Listenable& l) : _listenable(&l) {}  // NOLINT(google-explicit-constructor)
  ListenableRef(ChangeNotifier& n) : _notifier(&n) {}      // NOLINT(google-explicit-constructor)

  std::uint64_t addListener(std::function<void()> listener) const {
    return _listenable != nullptr ? _listenable->addListener(std::move(listener))
                                  : _notifier->addListener(std::move(listener));
  }
  void removeListener(std::uint64_t id) const {
    if (_listenable != nullptr) {
      _listenable->removeListener(id);
    } else {
      _notifier->removeListener(id);
    }
  }
  const void* identity() const noexcept {
    return _listenable != nullptr ? static_cast<const void*>(_listenable) : static_cast<const void*>(_notifier);
  }
  friend bool operator==(const ListenableRef& a, const ListenableRef& b) noexcept {
    return a.identity() == b.identity();
  }

 private:
  const Listenable* _listenable = nullptr;
  ChangeNotifier* _notifier = nullptr;
};

}  // namespace tk
