#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace tk {

template <class Signature>
class UniqueFunction;

// A move-only callable: tasks capture move-only state (completers, coroutine
// handles that must be destroyed if never run), which std::function cannot hold.
// Small callables (a resumed coroutine, a lambda holding a completer) are kept
// inline: every post and every await would otherwise cost an allocation.
template <class R, class... Args>
class UniqueFunction<R(Args...)> {
  static constexpr std::size_t kInlineSize = 48;
  static constexpr std::size_t kInlineAlign = alignof(std::max_align_t);

  template <class F>
  static constexpr bool fitsInline =
      sizeof(F) <= kInlineSize && alignof(F) <= kInlineAlign && std::is_nothrow_move_constructible_v<F>;

 public:
  UniqueFunction() = default;
  UniqueFunction(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, UniqueFunction> &&
             std::is_invocable_r_v<R, std::remove_cvref_t<F>&, Args...>)
  UniqueFunction(F&& f) {  // NOLINT(google-explicit-constructor)
    using Fn = std::remove_cvref_t<F>;
    if constexpr (fitsInline<Fn>) {
      ::new (static_cast<void*>(_storage)) Fn(std::forward<F>(f));
      _ops = &kInlineOps<Fn>;
    } else {
      // Owned through the pointer kept in the buffer; released by kHeapOps.destroy.
      *reinterpret_cast<Fn**>(_storage) = new Fn(std::forward<F>(f));  // NOLINT(cppcoreguidelines-owning-memory)
      _ops = &kHeapOps<Fn>;
    }
  }

  UniqueFunction(UniqueFunction&& other) noexcept { takeFrom(other); }
  UniqueFunction& operator=(UniqueFunction&& other) noexcept {
    if (this != &other) {
      reset();
      takeFrom(other);
    }
    return *this;
  }
  UniqueFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  UniqueFunction(const UniqueFunction&) = delete;
  UniqueFunction& operator=(const UniqueFunction&) = delete;
  ~UniqueFunction() { reset(); }

  explicit operator bool() const noexcept { return _ops != nullptr; }

  R operator()(Args... args) {
    if (_ops == nullptr) throw std::bad_function_call();
    return _ops->call(_storage, std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(void* storage, Args&&... args);
    // Move-constructs the target into `to` and destroys it in `from`.
    void (*relocate)(void* from, void* to) noexcept;
    void (*destroy)(void* storage) noexcept;
  };

  template <class Result, class Fn, class... A>
  static Result invokeAs(Fn& fn, A&&... args) {
    if constexpr (std::is_void_v<Result>) {
      std::invoke(fn, std::forward<A>(args)...);
    } else {
      return std::invoke(fn, std::forward<A>(args)...);
    }
  }

  template <class Fn>
  static constexpr Ops kInlineOps{
      [](void* s, Args&&... args) -> R { return invokeAs<R>(*static_cast<Fn*>(s), std::forward<Args>(args)...); },
      [](void* from, void* to) noexcept {
        auto* f = static_cast<Fn*>(from);
        ::new (to) Fn(std::move(*f));
        f->~Fn();
      },
      [](void* s) noexcept { static_cast<Fn*>(s)->~Fn(); },
  };

  template <class Fn>
  static constexpr Ops kHeapOps{
      [](void* s, Args&&... args) -> R { return invokeAs<R>(**static_cast<Fn**>(s), std::forward<Args>(args)...); },
      [](void* from, void* to) noexcept { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
      [](void* s) noexcept { delete *static_cast<Fn**>(s); },  // NOLINT(cppcoreguidelines-owning-memory)
  };

  void takeFrom(UniqueFunction& other) noexcept {
    if (other._ops == nullptr) return;
    other._ops->relocate(other._storage, _storage);
    _ops = std::exchange(other._ops, nullptr);
  }

  void reset() noexcept {
    if (_ops == nullptr) return;
    // The target is moved out and destroyed on the stack: destroying it may
    // release the object that holds this function, and with it our storage.
    const Ops* ops = std::exchange(_ops, nullptr);
    alignas(kInlineAlign) std::byte local[kInlineSize];
    ops->relocate(_storage, local);
    ops->destroy(local);
  }

  alignas(kInlineAlign) std::byte _storage[kInlineSize];
  const Ops* _ops = nullptr;
};

}  // namespace tk
