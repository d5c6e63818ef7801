#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace tk {

// A callback held in a widget's options. Two callbacks compare equal when both
// are set or both are empty: a rebuild hands the new closure to the same handler
// id, so only the presence of a callback changes what the render tree shows.
template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> && std::is_invocable_r_v<R, F&, Args...>)
  Callback(F&& f) : _fn(std::forward<F>(f)) {}  // NOLINT(google-explicit-constructor)

  explicit operator bool() const noexcept { return static_cast<bool>(_fn); }
  R operator()(Args... args) const { return _fn(std::forward<Args>(args)...); }
  const std::function<R(Args...)>& function() const noexcept { return _fn; }

  friend bool operator==(const Callback& a, const Callback& b) noexcept {
    return static_cast<bool>(a._fn) == static_cast<bool>(b._fn);
  }

 private:
  std::function<R(Args...)> _fn;
};

using VoidCallback = Callback<void()>;

}  // namespace tk
