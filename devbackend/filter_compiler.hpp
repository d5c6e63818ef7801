#pragma once

#include <tl/expected.hpp>

#include <string>
#include <vector>

#include "devbackend/api_error.hpp"
#include "devbackend/database.hpp"
#include "devbackend/rest_query.hpp"
#include "devbackend/schema.hpp"

namespace devbackend {

// Turns filter trees into SQL over known columns; every value becomes a bound
// parameter, converted by the column's type first (a bad value is a 400).
class FilterCompiler {
 public:
  static tl::expected<std::string, ApiError> compile(const TableDef& table, const FilterNode& node,
                                                     std::vector<SqlValue>& params);
  static tl::expected<std::string, ApiError> compileAll(const TableDef& table, const std::vector<FilterNode>& nodes,
                                                        std::vector<SqlValue>& params);
  // "{a,b}" (Postgres array) or "[...]" (JSON) into a JSON array text.
  static tl::expected<std::string, ApiError> arrayLiteral(std::string_view text);
};

}  // namespace devbackend
