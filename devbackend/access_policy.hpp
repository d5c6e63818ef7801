#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devbackend/api_error.hpp"
#include "devbackend/auth_context.hpp"
#include "devbackend/database.hpp"
#include "devbackend/rest_query.hpp"
#include "devbackend/schema.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// The row rules of every table, as SQL predicates for queries and as a test on
// one row for realtime delivery. Identity comes from the AuthContext only.
class AccessPolicy {
 public:
  explicit AccessPolicy(Database& db) : _db(db) {}

  // Rows the caller may see. `query` lets link-by-id tables see the row they name.
  std::string readPredicate(const TableDef& table, const AuthContext& auth, const RestQuery* query,
                            std::vector<SqlValue>& params) const;
  // Rows the caller may change or delete; nullopt when the caller may write none.
  std::optional<std::string> writePredicate(const TableDef& table, const AuthContext& auth,
                                            std::vector<SqlValue>& params) const;
  // The refusal for a write the caller has no right to make at all.
  [[nodiscard]] static std::optional<ApiError> writeRefusal(const TableDef& table, const AuthContext& auth);

  bool rowReadable(const TableDef& table, const AuthContext& auth, const nlohmann::ordered_json& row) const;

 private:
  Database& _db;
};

}  // namespace devbackend
