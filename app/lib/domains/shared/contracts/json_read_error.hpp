#pragma once

#include <stdexcept>

namespace quorvel {

// A model's `fromJson` could not read its JSON. Readers throw it; repositories,
// caches and managers catch it at their boundary and turn it into a failure
// result, a null or a console line, as each of them specifies.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvel
