#pragma once

#include <iterator>
#include <memory>

namespace quorvel {

// The first element for which `test` holds, or null when none does. The test
// is not called again after a match. The pointer is into `sequence`.
template <class Sequence, class Test>
auto firstWhereOrNull(Sequence& sequence, Test&& test) -> decltype(std::addressof(*std::begin(sequence))) {
  for (auto& element : sequence) {
    if (test(element)) return std::addressof(element);
  }
  return nullptr;
}

}  // namespace quorvel
