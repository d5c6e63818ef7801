#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devbackend/api_error.hpp"

namespace devbackend {

// One "column=op.value" test. `values` holds the elements of an `in` list.
struct FilterCondition {
  std::string column;
  std::string op;
  std::string value;
  std::vector<std::string> values;
};

// A tree of conditions joined by and/or, each node possibly negated.
struct FilterNode {
  enum class Kind { condition, all, any };
  Kind kind = Kind::condition;
  bool negated = false;
  FilterCondition condition;
  std::vector<FilterNode> children;
};

struct SelectItem {
  enum class Kind { star, column, embed };
  Kind kind = Kind::column;
  std::string name;
  std::string alias;
  std::string hint;
  bool inner = false;
  std::vector<SelectItem> children;

  [[nodiscard]] const std::string& outputName() const { return alias.empty() ? name : alias; }
};

struct OrderTerm {
  std::string column;
  bool descending = false;
  std::optional<bool> nullsFirst;
};

// The query string of a /rest/v1 request, parsed but not yet checked against a table.
struct RestQuery {
  std::vector<SelectItem> select;
  std::vector<FilterNode> filters;
  std::vector<OrderTerm> order;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
  std::vector<std::string> onConflict;
  std::optional<std::vector<std::string>> columns;

  // Parses every parameter; anything malformed is a 400 (PGRST100).
  static tl::expected<RestQuery, ApiError> parse(const std::vector<std::pair<std::string, std::string>>& params);
  // Parses one "op.value" (optionally "not.op.value") for `column`. Inside and/or
  // trees a value may be double-quoted; at the top level it is taken as it stands.
  static tl::expected<FilterNode, ApiError> parseCondition(std::string_view column, std::string_view expression,
                                                           bool insideTree = false);
  static tl::expected<std::vector<SelectItem>, ApiError> parseSelect(std::string_view text);
  // "(a,\"b,c\",d)" -> {a, "b,c", d}
  static tl::expected<std::vector<std::string>, ApiError> parseList(std::string_view text);

  // The value of a top-level `column=eq.value` filter, if there is one.
  [[nodiscard]] std::optional<std::string> topLevelEquality(std::string_view column) const;
};

}  // namespace devbackend
