/*
 * Builds the WHERE text for a request's filter tree and fills the list of values to bind. compile
 * walks the tree recursively and hands each leaf to compileCondition, which looks the column up in
 * the table definition and pushes values in the order of their ? marks. A caller that adds
 * parameters of its own must keep to that order. After an error the list may already hold values
 * from earlier conditions, so it must not be used.
 */
#include "devbackend/filter_compiler.hpp"

#include <fmt/format.h>

#include <charconv>

#include "devbackend/value_codec.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

namespace {

bool isTextual(ColumnType type) {
  return type == ColumnType::text || type == ColumnType::uuid || type == ColumnType::timestamp ||
         type == ColumnType::date;
}

ApiError operatorError(const Column& column, const std::string& op) {
  return ApiError::badRequest("42883",
                              fmt::format("operator {} is not supported on column {} of type {}", op, column.name,
                                          postgresTypeName(column.type)));
}

// PostgREST writes LIKE wildcards as '*'.
std::string likePattern(const std::string& value) {
  std::string out;
  // A '%' already in the value passes through and acts as a wildcard as well; 'ab*' becomes 'ab%'.
  for (char c : value) out.push_back(c == '*' ? '%' : c);
  return out;
}

tl::expected<std::string, ApiError> compileCondition(const TableDef& table, const FilterCondition& condition,
                                                     std::vector<SqlValue>& params) {
  const Column* column = table.column(condition.column);
  if (column == nullptr) return tl::unexpected(ApiError::unknownColumn(table.name, condition.column));
  // The SQL gets the schema's own column name; the requested name serves for the lookup.
  const std::string name = quoteIdentifier(column->name);
  const std::string& op = condition.op;

  // None of these forms pushes a parameter. Booleans are compared with 1 and 0, so true and false
  // are refused on other column types.
  if (op == "is") {
    const auto& v = condition.value;
    if (v == "null" || v == "unknown") return name + " IS NULL";
    if (v == "not_null") return name + " IS NOT NULL";
    if (v == "true" || v == "false") {
      if (column->type != ColumnType::boolean) return tl::unexpected(operatorError(*column, "is." + v));
      return fmt::format("{} = {}", name, v == "true" ? 1 : 0);
    }
    return tl::unexpected(ApiError::badRequest("PGRST100", fmt::format("\"failed to parse filter (is.{})\"", v)));
  }
  if (op == "cs" || op == "cd" || op == "ov") {
    if (column->type != ColumnType::json) return tl::unexpected(operatorError(*column, op));
    auto array = FilterCompiler::arrayLiteral(condition.value);
    if (!array) return tl::unexpected(array.error());
    params.emplace_back(*array);
    // Contains: no searched element may lack an equal in the column. With [1,2,3] stored, {1,3}
    // matches and {1,4} does not, and an empty search list matches every array. The json_type test
    // keeps out values that are not arrays; for a NULL column it gives NULL, which WHERE treats as
    // no match.
    if (op == "cs") {
      return fmt::format(
          "(json_type({0}) = 'array' AND NOT EXISTS (SELECT 1 FROM json_each(?) AS n WHERE NOT EXISTS "
          "(SELECT 1 FROM json_each({0}) AS h WHERE h.value = n.value)))",
          name);
    }
    // Contained by, the same test turned round: [1,2] matches {1,2,3}, and an empty stored array
    // matches whatever list is given.
    if (op == "cd") {
      return fmt::format(
          "(json_type({0}) = 'array' AND NOT EXISTS (SELECT 1 FROM json_each({0}) AS h WHERE NOT EXISTS "
          "(SELECT 1 FROM json_each(?) AS n WHERE h.value = n.value)))",
          name);
    }
    // Overlap: one shared element is enough, so an empty list on either side does not match.
    return fmt::format(
        "(json_type({0}) = 'array' AND EXISTS (SELECT 1 FROM json_each(?) AS n WHERE EXISTS "
        "(SELECT 1 FROM json_each({0}) AS h WHERE h.value = n.value)))",
        name);
  }
  if (column->type == ColumnType::json) return tl::unexpected(operatorError(*column, op));
  if (op == "in") {
    // An empty list matches no row, and the constant 0 says so without writing IN ().
    if (condition.values.empty()) return std::string{"0"};
    std::string marks;
    for (const auto& value : condition.values) {
      auto converted = ValueCodec::fromLiteral(*column, value);
      if (!converted) return tl::unexpected(converted.error());
      params.push_back(std::move(*converted));
      marks += marks.empty() ? "?" : ", ?";
    }
    return fmt::format("{} IN ({})", name, marks);
  }
  if (op == "like" || op == "ilike") {
    if (!isTextual(column->type)) return tl::unexpected(operatorError(*column, op));
    params.emplace_back(likePattern(condition.value));
    // LIKE is case-sensitive on this connection, so ilike lowers both sides. SQLite's built-in
    // lower() changes ASCII letters only.
    return op == "like" ? fmt::format("{} LIKE ? ESCAPE '\\'", name)
                        : fmt::format("lower({}) LIKE lower(?) ESCAPE '\\'", name);
  }
  static const std::pair<const char*, const char*> kComparisons[] = {
      {"eq", "="}, {"neq", "<>"}, {"gt", ">"}, {"gte", ">="}, {"lt", "<"}, {"lte", "<="}};
  // The symbol comes from this table; the request's op is compared with the keys but not copied
  // into the SQL.
  for (const auto& [key, symbol] : kComparisons) {
    if (op != key) continue;
    auto converted = ValueCodec::fromLiteral(*column, condition.value);
    if (!converted) return tl::unexpected(converted.error());
    params.push_back(std::move(*converted));
    return fmt::format("{} {} ?", name, symbol);
  }
  return tl::unexpected(ApiError::badRequest("PGRST100", fmt::format("\"failed to parse filter ({})\"", op)));
}

}  // namespace

tl::expected<std::string, ApiError> FilterCompiler::arrayLiteral(std::string_view text) {
  if (!text.empty() && text.front() == '[') {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) {
      return tl::unexpected(ApiError::invalidValue("jsonb", std::string{text}));
    }
    return parsed.dump();
  }
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') {
    return tl::unexpected(ApiError::badRequest("22P02", fmt::format("malformed array literal: \"{}\"", text.substr(0, 200))));
  }
  // Example: {1, "2", a b } gives [1,"2","a b"]. The unquoted 1 becomes a number, the quoted 2
  // stays text, and the blank after b is cut because significant stopped at 3.
  nlohmann::json array = nlohmann::json::array();
  const auto inner = text.substr(1, text.size() - 2);
  std::string current;
  // Unquoted blanks around an element are not part of it; quoted ones are.
  std::size_t significant = 0;
  bool quoted = false;
  // Remembers that the element had quotes somewhere, which tells an empty string written as ""
  // from a missing element.
  bool wasQuoted = false;
  const auto flush = [&] {
    current.resize(significant);
    if (!wasQuoted) {
      // Unquoted integers must become JSON numbers because the compiled SQL compares json_each
      // values by type, where 1 and '1' differ. The whole text must be consumed, so 12a stays
      // text, as does an integer outside the 64-bit range.
      std::int64_t number = 0;
      auto [ptr, ec] = std::from_chars(current.data(), current.data() + current.size(), number);
      if (!current.empty() && ec == std::errc{} && ptr == current.data() + current.size()) {
        array.push_back(number);
        current.clear();
        significant = 0;
        return;
      }
    }
    array.push_back(current);
    current.clear();
    significant = 0;
    wasQuoted = false;
  };
  const auto malformed = [&] {
    return tl::unexpected(ApiError::badRequest("22P02", fmt::format("malformed array literal: \"{}\"", text.substr(0, 200))));
  };
  // Braces with nothing but blanks between them give an empty array.
  if (inner.find_first_not_of(" \t\n") != std::string_view::npos) {
    for (std::size_t i = 0; i < inner.size(); ++i) {
      const char c = inner[i];
      if (quoted) {
        if (c == '\\') {
          if (i + 1 == inner.size()) return malformed();
          current.push_back(inner[++i]);
        } else if (c == '"') {
          quoted = false;
        } else {
          current.push_back(c);
        }
        significant = current.size();
      } else if (c == '"') {
        quoted = true;
        wasQuoted = true;
      } else if (c == ',') {
        // Catches a leading comma and two in a row; the test after the loop catches a trailing
        // one, as in {a,}, and an unclosed quote.
        if (significant == 0 && !wasQuoted) return malformed();
        flush();
      } else if (c == ' ' || c == '\t' || c == '\n') {
        // Leading blanks are dropped at once. Later ones are kept for now, since more text may
        // follow, and flush cuts them if none does.
        if (!current.empty()) current.push_back(c);
      } else {
        current.push_back(c == '\\' && i + 1 < inner.size() ? inner[++i] : c);
        significant = current.size();
      }
    }
    if (quoted || (significant == 0 && !wasQuoted)) return malformed();
    flush();
  }
  return array.dump();
}

tl::expected<std::string, ApiError> FilterCompiler::compile(const TableDef& table, const FilterNode& node,
                                                            std::vector<SqlValue>& params) {
  std::string sql;
  if (node.kind == FilterNode::Kind::condition) {
    auto condition = compileCondition(table, node.condition, params);
    if (!condition) return condition;
    sql = std::move(*condition);
  } else {
    const char* joiner = node.kind == FilterNode::Kind::all ? " AND " : " OR ";
    for (const auto& child : node.children) {
      auto part = compile(table, child, params);
      if (!part) return part;
      if (!sql.empty()) sql += joiner;
      // Each child gets its own parentheses, so mixed AND and OR keep the tree's grouping: a = 1
      // together with "b = 2 or c = 3" becomes (a = ?) AND ((b = ?) OR (c = ?)).
      sql += "(" + *part + ")";
    }
    if (sql.empty()) sql = node.kind == FilterNode::Kind::all ? "1" : "0";
  }
  // In SQL, NOT of NULL is still NULL, so a row whose column is null matches neither an eq filter
  // nor its negation.
  return node.negated ? "NOT (" + sql + ")" : sql;
}

tl::expected<std::string, ApiError> FilterCompiler::compileAll(const TableDef& table,
                                                               const std::vector<FilterNode>& nodes,
                                                               std::vector<SqlValue>& params) {
  std::string sql;
  for (const auto& node : nodes) {
    auto part = compile(table, node, params);
    if (!part) return part;
    if (!sql.empty()) sql += " AND ";
    sql += "(" + *part + ")";
  }
  // No filters give 1, so the result can be placed after WHERE in every case.
  return sql.empty() ? std::string{"1"} : sql;
}

}  // namespace devbackend
