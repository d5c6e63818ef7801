#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"

namespace quorvel {

// A repository bound to one backend table.
template <class Row, class Update>
class BaseRepository {
 public:
  virtual ~BaseRepository() = default;
  // The row whose `id` is `id`, or nothing. Backend errors are thrown.
  virtual tk::Future<std::optional<Row>> findById(std::string id) = 0;
  // The row after the update; throws "Failed to update record" when no row matched.
  virtual tk::Future<Row> updateOrFail(std::string id, Update update) = 0;
};

}  // namespace quorvel
