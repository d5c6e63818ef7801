#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/base/json.hpp"

namespace platform::supabase::detail {

// A filter operand written after "op.": text as it is, numbers, booleans, null,
// and JSON text for objects and arrays.
std::string formatOperand(const nlohmann::json& value);
// An item of a list the filter grammar splits ("in" lists, or/and trees, array
// literals): text that holds a character of that grammar (or could be read as
// null or as blank) is double-quoted, with quotes and backslashes escaped.
std::string formatListItem(const nlohmann::json& value);
// "(a,"b,c")" for an "in" list.
std::string formatInList(const std::vector<nlohmann::json>& values);
// "{a,b}" for array operands (contains, contained by, overlaps).
std::string formatArrayLiteral(const nlohmann::json& array);
// A select list without the blanks outside double quotes.
std::string cleanColumns(std::string_view columns);
// Throws std::invalid_argument unless `op` is a plain operator name ("eq", "cs", "fts", ...).
void checkOperator(std::string_view op);

}  // namespace platform::supabase::detail
