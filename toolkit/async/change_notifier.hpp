#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tk {

// App-wide state that tells its listeners, synchronously, when it changed.
// A listener may add or remove listeners, or drop the notifier, while being told.
class ChangeNotifier {
 public:
  using ListenerId = std::uint64_t;

  ChangeNotifier() = default;
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;
  virtual ~ChangeNotifier();

  ListenerId addListener(std::function<void()> listener);
  void removeListener(ListenerId id);
  bool hasListeners() const noexcept { return !_listeners.empty(); }
  // Drops every listener; later notifications do nothing.
  virtual void dispose();
  bool isDisposed() const noexcept { return _disposed; }

 protected:
  void notifyListeners();

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<std::function<void()>> fn;
  };
  std::vector<Entry> _listeners;
  ListenerId _nextId = 1;
  bool _disposed = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Removes its listener when it goes away.
class ScopedListener {
 public:
  ScopedListener() = default;
  ScopedListener(ChangeNotifier& notifier, std::function<void()> listener)
      : _notifier(&notifier), _id(notifier.addListener(std::move(listener))) {}
  ScopedListener(ScopedListener&& o) noexcept : _notifier(o._notifier), _id(o._id) { o._notifier = nullptr; }
  ScopedListener& operator=(ScopedListener&& o) noexcept {
    if (this != &o) {
      reset();
      _notifier = o._notifier;
      _id = o._id;
      o._notifier = nullptr;
    }
    return *this;
  }
  ~ScopedListener() { reset(); }
  void reset() noexcept {
    if (_notifier != nullptr) _notifier->removeListener(_id);
    _notifier = nullptr;
  }

 private:
  ChangeNotifier* _notifier = nullptr;
  ChangeNotifier::ListenerId _id = 0;
};

template <class T>
class ValueNotifier : public ChangeNotifier {
 public:
  explicit ValueNotifier(T value) : _value(std::move(value)) {}
  const T& value() const noexcept { return _value; }
  // Notifies only when the value really changes.
  void setValue(T value) {
    if (value == _value) return;
    _value = std::move(value);
    notifyListeners();
  }

 private:
  T _value;
};

}  // namespace tk
