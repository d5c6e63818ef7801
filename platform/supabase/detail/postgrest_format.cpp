/*
 * Turns JSON values into the text of filters and tidies select lists. Both list builders pass each
 * element through formatListItem, which quotes strings the list grammar would split and leaves
 * plain scalars to formatOperand. A lone operand is never quoted. The functions share no state, so
 * they can be called in any order.
 */
#include "platform/supabase/detail/postgrest_format.hpp"

#include <cctype>
#include <stdexcept>

namespace platform::supabase::detail {

namespace {

bool needsQuotes(std::string_view s) {
  if (s.empty()) return true;
  for (char c : s) {
    switch (c) {
      case ',':
      case '(':
      case ')':
      case '{':
      case '}':
      case '"':
      case '\\':
      case ':':
      case '.':
        return true;
      default:
        if (std::isspace(static_cast<unsigned char>(c)) != 0) return true;
    }
  }
  // Only a four-character string can spell null: "NULL" gets quotes, "nulls" does not.
  if (s.size() == 4) {
    std::string lower;
    for (char c : s) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "null") return true;
  }
  return false;
}

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // The backslash goes in ahead of the character, so a"b becomes "a\"b".
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string formatOperand(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return value.dump();
}

std::string formatListItem(const nlohmann::json& value) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    return needsQuotes(s) ? quote(s) : s;
  }
  // JSON text can hold commas and quotes of its own, so it is quoted without a check.
  if (value.is_object() || value.is_array()) return quote(value.dump());
  return formatOperand(value);
}

std::string formatInList(const std::vector<nlohmann::json>& values) {
  std::string out = "(";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += formatListItem(values[i]);
  }
  out.push_back(')');
  return out;
}

std::string formatArrayLiteral(const nlohmann::json& array) {
  std::string out = "{";
  bool first = true;
  for (const auto& v : array) {
    if (!first) out.push_back(',');
    first = false;
    out += formatListItem(v);
  }
  out.push_back('}');
  return out;
}

std::string cleanColumns(std::string_view columns) {
  std::string out;
  bool quoted = false;
  for (char c : columns) {
    // Blanks inside quotes survive: `a, "b c"` gives `a,"b c"`.
    if (std::isspace(static_cast<unsigned char>(c)) != 0 && !quoted) continue;
    if (c == '"') quoted = !quoted;
    out.push_back(c);
  }
  return out;
}

void checkOperator(std::string_view op) {
  if (op.empty()) throw std::invalid_argument("empty filter operator");
  for (char c : op) {
    // Digits, capitals and dots are refused too, so "not.eq" throws.
    if (c < 'a' || c > 'z') throw std::invalid_argument("not a filter operator: " + std::string(op));
  }
}

}  // namespace platform::supabase::detail
