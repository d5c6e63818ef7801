#pragma once

#include <exception>
#include <tuple>
#include <utility>
#include <vector>

#include "toolkit/async/future.hpp"

namespace tk {

// Waits for every future; the values come in the order given. If any fails, the
// first error in that order is thrown once all have settled, and the others
// count as handled.
template <class T>
Future<std::vector<T>> whenAll(std::vector<Future<T>> futures) {
  std::vector<T> values;
  values.reserve(futures.size());
  std::exception_ptr first;
  for (auto& f : futures) {
    try {
      values.push_back(co_await f);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
  co_return values;
}

inline Future<void> whenAll(std::vector<Future<void>> futures) {
  std::exception_ptr first;
  for (auto& f : futures) {
    try {
      co_await f;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

namespace detail {
template <class T>
Future<Stored<T>> settle(Future<T> f, std::exception_ptr& first) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await f;
      co_return Unit{};
    } else {
      co_return co_await f;
    }
  } catch (...) {
    if (!first) first = std::current_exception();
  }
  co_return Stored<T>{};
}
}  // namespace detail

// Heterogeneous form: a tuple of the values (`detail::Unit` for void futures).
template <class... T>
  requires(sizeof...(T) >= 2)
Future<std::tuple<detail::Stored<T>...>> whenAll(Future<T>... futures) {
  std::exception_ptr first;
  // Braced initialization keeps the awaits in argument order.
  std::tuple<detail::Stored<T>...> values{co_await detail::settle(std::move(futures), first)...};
  if (first) std::rethrow_exception(first);
  co_return values;
}

}  // namespace tk
