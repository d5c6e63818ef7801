#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/base/json.hpp"

namespace platform::supabase {

// One condition of an `or_` (or nested `and_`/`or_`) filter, written in the
// table layer's logic-tree syntax with every value quoted where the syntax
// needs it, so no value can change the tree.
class PostgrestCondition {
 public:
  static PostgrestCondition eq(std::string_view column, const nlohmann::json& value) { return op(column, "eq", value); }
  static PostgrestCondition neq(std::string_view column, const nlohmann::json& value) { return op(column, "neq", value); }
  static PostgrestCondition gt(std::string_view column, const nlohmann::json& value) { return op(column, "gt", value); }
  static PostgrestCondition gte(std::string_view column, const nlohmann::json& value) { return op(column, "gte", value); }
  static PostgrestCondition lt(std::string_view column, const nlohmann::json& value) { return op(column, "lt", value); }
  static PostgrestCondition lte(std::string_view column, const nlohmann::json& value) { return op(column, "lte", value); }
  static PostgrestCondition like(std::string_view column, std::string_view pattern) { return op(column, "like", pattern); }
  static PostgrestCondition ilike(std::string_view column, std::string_view pattern) { return op(column, "ilike", pattern); }
  static PostgrestCondition isNull(std::string_view column);
  static PostgrestCondition is(std::string_view column, bool value);
  static PostgrestCondition in(std::string_view column, const std::vector<nlohmann::json>& values);
  static PostgrestCondition op(std::string_view column, std::string_view op, const nlohmann::json& value);
  static PostgrestCondition not_(const PostgrestCondition& condition);
  static PostgrestCondition and_(const std::vector<PostgrestCondition>& conditions);
  static PostgrestCondition or_(const std::vector<PostgrestCondition>& conditions);

  // The condition as the syntax writes it: "age.gt.3", "and(a.eq.1,b.is.null)".
  [[nodiscard]] const std::string& text() const noexcept { return _text; }

 private:
  explicit PostgrestCondition(std::string text) : _text(std::move(text)) {}
  std::string _text;
};

// "(c1,c2,...)": the operand of an or= / and= parameter.
std::string joinConditions(const std::vector<PostgrestCondition>& conditions);

}  // namespace platform::supabase
