/*
 * Writes filter conditions as logic-tree text, which nests by plain concatenation. The leaf makers
 * produce "column.operator.value", while and_ and or_ put a word before the list from
 * joinConditions(). PostgrestBuilder::or_ uses that same list directly as its parameter value.
 */
#include "platform/supabase/postgrest_condition.hpp"

#include "platform/supabase/detail/postgrest_format.hpp"

namespace platform::supabase {

// The operator is checked because it goes into the text unquoted; the value goes through the
// list-item formatting instead, as commas and parentheses have meaning in the tree.
PostgrestCondition PostgrestCondition::op(std::string_view column, std::string_view op, const nlohmann::json& value) {
  detail::checkOperator(op);
  return PostgrestCondition(std::string(column) + "." + std::string(op) + "." + detail::formatListItem(value));
}

PostgrestCondition PostgrestCondition::isNull(std::string_view column) {
  return PostgrestCondition(std::string(column) + ".is.null");
}

PostgrestCondition PostgrestCondition::is(std::string_view column, bool value) {
  return PostgrestCondition(std::string(column) + ".is." + (value ? "true" : "false"));
}

PostgrestCondition PostgrestCondition::in(std::string_view column, const std::vector<nlohmann::json>& values) {
  return PostgrestCondition(std::string(column) + ".in." + detail::formatInList(values));
}

PostgrestCondition PostgrestCondition::not_(const PostgrestCondition& condition) {
  // "a.eq.1" → "a.not.eq.1"; "and(...)" → "not.and(...)".
  const auto& t = condition._text;
  // A group has no column to put the negation behind, so it goes in front.
  if (t.starts_with("and(") || t.starts_with("or(")) return PostgrestCondition("not." + t);
  const auto dot = t.find('.');
  return PostgrestCondition(t.substr(0, dot) + ".not" + t.substr(dot));
}

PostgrestCondition PostgrestCondition::and_(const std::vector<PostgrestCondition>& conditions) {
  return PostgrestCondition("and" + joinConditions(conditions));
}

PostgrestCondition PostgrestCondition::or_(const std::vector<PostgrestCondition>& conditions) {
  return PostgrestCondition("or" + joinConditions(conditions));
}

// Nested groups need no special care: two conditions give "(a.eq.1,or(b.gt.2,c.is.null))". An
// empty vector gives "()".
std::string joinConditions(const std::vector<PostgrestCondition>& conditions) {
  std::string out = "(";
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += conditions[i].text();
  }
  out.push_back(')');
  return out;
}

}  // namespace platform::supabase
