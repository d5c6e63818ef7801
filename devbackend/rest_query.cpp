/*
 * Turns a request's key/value parameters into a RestQuery. RestQuery::parse goes through the pairs
 * in order: the reserved keys have their own branches, and a key it does not know is read as a
 * column filter. Nesting is handled by recursion, parseLogic with parseTreeTerm for and/or groups
 * and parseSelectItem with parseSelect for embeds, on pieces that splitTopLevel cuts at the
 * outermost commas. The first malformed piece ends the parse with its error, so no partial query
 * is returned. Names are checked for their shape here, not for being real columns. The helpers
 * pass views into the caller's strings, and results are copied into owned strings.
 */
#include "devbackend/rest_query.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace devbackend {

namespace {

// Compared exactly and case-sensitively by parseCondition. Parsing stores the operator as text, so
// an entry added here also needs support wherever conditions are evaluated.
constexpr std::array kOperators{"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "in", "is", "cs", "cd", "ov"};

// The echoed input is cut to 200 characters so that a long query does not come back whole in the
// error.
ApiError parseError(std::string_view what, std::string_view text) {
  return ApiError::badRequest("PGRST100", fmt::format("\"failed to parse {}\" ({})", what, text.substr(0, 200)),
                              std::nullopt);
}

// Plain range tests keep this independent of the locale and valid for negative char values, which
// std::isalnum does not accept.
bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The empty test is needed because all_of is true for an empty range. A leading digit is accepted.
bool isIdentifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isIdentifierChar);
}

// Returns a view into the same buffer, so the result lives no longer than the text behind it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// Splits at commas that are outside quotes, parentheses and braces.
tl::expected<std::vector<std::string_view>, ApiError> splitTopLevel(std::string_view text, std::string_view what) {
  // For "id,posts(id,title)" the parts are "id" and "posts(id,title)"; the inner comma is met at
  // depth 1 and stays.
  std::vector<std::string_view> parts;
  // One counter serves all three bracket kinds, so it tracks how deep the text is nested, not
  // whether the kinds pair up.
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Steps over the escaped character so that \" does not end the quoted run. A backslash at
      // the very end leaves `quoted` set, which is refused after the loop.
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(' || c == '{' || c == '[') ++depth;
    else if (c == ')' || c == '}' || c == ']') {
      if (--depth < 0) return tl::unexpected(parseError(what, text));
    } else if (c == ',' && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (quoted || depth != 0) return tl::unexpected(parseError(what, text));
  // The last part is added even when empty: "a," gives "a" and "", and an empty text gives one
  // empty part. Callers rely on this to refuse stray commas.
  parts.push_back(text.substr(start));
  return parts;
}

// Text that is not wrapped in quotes comes back unchanged. Nullopt means the text is wrapped but
// malformed inside, with a bare quote or an escape that would swallow the closing one.
std::optional<std::string> unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string{text};
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      // At i + 2 == size the next character is the closing quote, so the backslash has nothing of
      // its own to escape.
      if (i + 2 >= text.size()) return std::nullopt;
      c = text[++i];
    } else if (c == '"') {
      return std::nullopt;
    }
    out.push_back(c);
  }
  return out;
}

tl::expected<std::int64_t, ApiError> parseCount(std::string_view name, std::string_view text) {
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the pointer test is what refuses
  // "10x". A number too large for 64 bits is caught through `ec`.
  if (ec != std::errc{} || ptr != text.data() + text.size() || value < 0) {
    return tl::unexpected(parseError(name, text));
  }
  return value;
}

// Declared ahead because parseTreeTerm and parseLogic call each other.
tl::expected<FilterNode, ApiError> parseLogic(std::string_view key, std::string_view value);

// One element inside and(...)/or(...): a nested group or "column.op.value".
tl::expected<FilterNode, ApiError> parseTreeTerm(std::string_view term) {
  term = trim(term);
  bool negated = false;
  if (term.starts_with("not.")) {
    const auto rest = term.substr(4);
    // "not." is taken off here only before a group. A single condition carries its negation after
    // the column, as in "age.not.eq.3", and parseCondition handles that.
    if (rest.starts_with("and(") || rest.starts_with("or(")) {
      negated = true;
      term = rest;
    }
  }
  for (std::string_view group : {"and", "or"}) {
    // Requiring the parenthesis right after the word keeps a column such as "order" from being
    // read as an "or" group.
    if (term.starts_with(group) && term.size() > group.size() && term[group.size()] == '(') {
      auto node = parseLogic(group, term.substr(group.size()));
      if (!node) return node;
      node->negated = negated;
      return node;
    }
  }
  // Splitting at the first dot leaves later ones in the expression: "price.gt.1.5" becomes "price"
  // and "gt.1.5".
  const auto dot = term.find('.');
  if (dot == std::string_view::npos) return tl::unexpected(parseError("logic tree", term));
  return RestQuery::parseCondition(term.substr(0, dot), term.substr(dot + 1), true);
}

// `key` is "and" or "or" with any "not." already removed; callers set `negated` on the returned
// node. The value "(a.eq.1,and(b.eq.2,c.eq.3))" under "or" gives an `any` node holding one
// condition and one nested `all` node.
tl::expected<FilterNode, ApiError> parseLogic(std::string_view key, std::string_view value) {
  FilterNode node;
  node.kind = key == "or" ? FilterNode::Kind::any : FilterNode::Kind::all;
  value = trim(value);
  if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
    return tl::unexpected(parseError("logic tree", value));
  }
  // "()" yields one empty part, which parseTreeTerm refuses, so a group that parses has at least
  // one child.
  auto parts = splitTopLevel(value.substr(1, value.size() - 2), "logic tree");
  if (!parts) return tl::unexpected(parts.error());
  for (auto part : *parts) {
    auto child = parseTreeTerm(part);
    if (!child) return child;
    node.children.push_back(std::move(*child));
  }
  return node;
}

// Peels the item from the outside in: children, alias, modifiers, name. From
// "author:users!user_id!inner(id,name)" come alias "author", name "users", hint "user_id", `inner`
// true and two children.
tl::expected<SelectItem, ApiError> parseSelectItem(std::string_view text) {
  text = trim(text);
  SelectItem item;
  if (text.empty()) return tl::unexpected(parseError("select", text));
  if (text == "*") {
    item.kind = SelectItem::Kind::star;
    item.name = "*";
    return item;
  }
  std::string_view children;
  const auto open = text.find('(');
  // The parenthesised part is cut off first so that colons and exclamation marks belonging to the
  // children are not taken for this item's own.
  if (open != std::string_view::npos) {
    if (text.back() != ')') return tl::unexpected(parseError("select", text));
    children = text.substr(open + 1, text.size() - open - 2);
    text = text.substr(0, open);
    item.kind = SelectItem::Kind::embed;
  }
  const auto colon = text.find(':');
  if (colon != std::string_view::npos) {
    item.alias = std::string{trim(text.substr(0, colon))};
    text = trim(text.substr(colon + 1));
    if (!isIdentifier(item.alias)) return tl::unexpected(parseError("select", text));
  }
  auto bang = text.find('!');
  item.name = std::string{trim(text.substr(0, bang))};
  // Each turn handles one "!" modifier. Words other than "inner" and "left" become the hint, and a
  // repeated modifier replaces the earlier one.
  while (bang != std::string_view::npos) {
    text = text.substr(bang + 1);
    bang = text.find('!');
    const auto modifier = trim(text.substr(0, bang));
    if (modifier == "inner") item.inner = true;
    else if (modifier == "left") item.inner = false;
    else item.hint = std::string{modifier};
    if (!isIdentifier(modifier)) return tl::unexpected(parseError("select", modifier));
  }
  if (!isIdentifier(item.name)) return tl::unexpected(parseError("select", item.name));
  if (item.kind == SelectItem::Kind::embed) {
    // Empty parentheses, as in "posts()", select the whole related row.
    auto nested = RestQuery::parseSelect(children.empty() ? std::string_view{"*"} : children);
    if (!nested) return tl::unexpected(nested.error());
    item.children = std::move(*nested);
  }
  return item;
}

}  // namespace

tl::expected<std::vector<std::string>, ApiError> RestQuery::parseList(std::string_view text) {
  text = trim(text);
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return tl::unexpected(parseError("list", text));
  std::vector<std::string> values;
  const auto inner = text.substr(1, text.size() - 2);
  // "()" is a valid list without elements, unlike an empty logic group.
  if (trim(inner).empty()) return values;
  // An element is either a whole double-quoted string (backslash escapes anything) or
  // the raw text up to the next comma; quotes inside raw text are ordinary characters.
  std::size_t i = 0;
  // Each turn starts at an element and leaves `i` on the comma after it or at the end. A trailing
  // comma therefore adds an empty last element: "(a,)" gives "a" and "".
  while (true) {
    const std::size_t start = i;
    std::optional<std::string> quoted;
    if (i < inner.size() && inner[i] == '"') {
      std::string out;
      std::size_t j = i + 1;
      for (; j < inner.size() && inner[j] != '"'; ++j) {
        if (inner[j] == '\\') {
          if (++j == inner.size()) break;
        }
        out.push_back(inner[j]);
      }
      if (j >= inner.size()) return tl::unexpected(parseError("list", inner.substr(start)));
      // The closing quote counts only if a comma or the end follows. Otherwise the element is
      // reread from `start` as raw text, so "a"b keeps its quotes.
      if (j + 1 == inner.size() || inner[j + 1] == ',') {
        quoted = std::move(out);
        i = j + 1;
      }
    }
    if (!quoted) {
      const auto comma = inner.find(',', start);
      i = comma == std::string_view::npos ? inner.size() : comma;
      values.emplace_back(inner.substr(start, i - start));
    } else {
      values.push_back(std::move(*quoted));
    }
    if (i == inner.size()) break;
    ++i;  // the comma
  }
  return values;
}

tl::expected<FilterNode, ApiError> RestQuery::parseCondition(std::string_view column, std::string_view expression,
                                                            bool insideTree) {
  FilterNode node;
  column = trim(column);
  if (!isIdentifier(column)) return tl::unexpected(parseError("filter", column));
  // One "not." is removed: "not.eq.5" becomes a negated `eq` with value "5". A second one would be
  // looked up as an operator and refused.
  if (expression.starts_with("not.")) {
    node.negated = true;
    expression.remove_prefix(4);
  }
  const auto dot = expression.find('.');
  if (dot == std::string_view::npos) return tl::unexpected(parseError("filter", expression));
  const auto op = expression.substr(0, dot);
  auto raw = expression.substr(dot + 1);
  if (std::find(kOperators.begin(), kOperators.end(), op) == kOperators.end()) {
    return tl::unexpected(parseError("filter", expression));
  }
  node.condition.column = std::string{column};
  node.condition.op = std::string{op};
  if (op == "in") {
    auto values = parseList(raw);
    if (!values) return tl::unexpected(values.error());
    node.condition.values = std::move(*values);
  } else {
    // Inside logic trees a value may be double-quoted to hold commas or parentheses.
    auto value = insideTree && raw.size() >= 2 && raw.front() == '"' && raw.back() == '"'
                     ? unquote(raw)
                     : std::optional<std::string>{std::string{raw}};
    if (!value) return tl::unexpected(parseError("filter", raw));
    node.condition.value = std::move(*value);
  }
  return node;
}

// An empty text is an error, because its single empty part is refused. parse() supplies the
// default for a missing parameter itself.
tl::expected<std::vector<SelectItem>, ApiError> RestQuery::parseSelect(std::string_view text) {
  auto parts = splitTopLevel(text, "select");
  if (!parts) return tl::unexpected(parts.error());
  std::vector<SelectItem> items;
  for (auto part : *parts) {
    auto item = parseSelectItem(part);
    if (!item) return tl::unexpected(item.error());
    items.push_back(std::move(*item));
  }
  return items;
}

tl::expected<RestQuery, ApiError> RestQuery::parse(const std::vector<std::pair<std::string, std::string>>& params) {
  RestQuery query;
  // Separates an absent `select`, which means every column, from one that was given.
  bool selectSeen = false;
  for (const auto& [key, value] : params) {
    if (key == "select") {
      auto items = parseSelect(value);
      if (!items) return tl::unexpected(items.error());
      // A repeated `select` replaces the earlier one, whereas order terms and filters add up
      // across repeated keys.
      query.select = std::move(*items);
      selectSeen = true;
    } else if (key == "order") {
      auto terms = splitTopLevel(value, "order");
      if (!terms) return tl::unexpected(terms.error());
      for (auto term : *terms) {
        OrderTerm order;
        std::size_t start = 0;
        int index = 0;
        term = trim(term);
        // "created_at.desc.nullslast" is read as column, direction, null placement. The `<=` lets
        // a trailing dot produce an empty part, which is then refused.
        while (start <= term.size()) {
          const auto dot = term.find('.', start);
          const auto part = term.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
          if (index == 0) {
            if (!isIdentifier(part)) return tl::unexpected(parseError("order", term));
            order.column = std::string{part};
          } else if (part == "asc") {
            order.descending = false;
          } else if (part == "desc") {
            order.descending = true;
          } else if (part == "nullsfirst") {
            order.nullsFirst = true;
          } else if (part == "nullslast") {
            order.nullsFirst = false;
          } else {
            return tl::unexpected(parseError("order", term));
          }
          ++index;
          if (dot == std::string_view::npos) break;
          start = dot + 1;
        }
        query.order.push_back(std::move(order));
      }
    } else if (key == "limit") {
      auto count = parseCount("limit", value);
      if (!count) return tl::unexpected(count.error());
      query.limit = *count;
    } else if (key == "offset") {
      auto count = parseCount("offset", value);
      if (!count) return tl::unexpected(count.error());
      query.offset = *count;
    } else if (key == "on_conflict") {
      auto parts = splitTopLevel(value, "on_conflict");
      if (!parts) return tl::unexpected(parts.error());
      for (auto part : *parts) {
        if (!isIdentifier(trim(part))) return tl::unexpected(parseError("on_conflict", value));
        query.onConflict.emplace_back(trim(part));
      }
    } else if (key == "columns") {
      auto parts = splitTopLevel(value, "columns");
      if (!parts) return tl::unexpected(parts.error());
      std::vector<std::string> columns;
      for (auto part : *parts) {
        auto name = unquote(trim(part));
        if (!name || !isIdentifier(*name)) return tl::unexpected(parseError("columns", value));
        columns.push_back(std::move(*name));
      }
      query.columns = std::move(columns);
    } else if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
      // Both negated keys start with "not.", so dropping four characters leaves the group name
      // parseLogic expects.
      const bool negated = key.starts_with("not.");
      auto node = parseLogic(negated ? std::string_view{key}.substr(4) : std::string_view{key}, value);
      if (!node) return tl::unexpected(node.error());
      node->negated = negated;
      query.filters.push_back(std::move(*node));
    } else {
      auto node = parseCondition(key, value);
      if (!node) return tl::unexpected(node.error());
      query.filters.push_back(std::move(*node));
    }
  }
  if (!selectSeen) {
    SelectItem star;
    star.kind = SelectItem::Kind::star;
    star.name = "*";
    query.select.push_back(std::move(star));
  }
  return query;
}

// Negated conditions and those inside groups are passed over, since a value found there need not
// hold for each matching row. With several matches the first wins.
std::optional<std::string> RestQuery::topLevelEquality(std::string_view column) const {
  for (const auto& node : filters) {
    if (node.kind == FilterNode::Kind::condition && !node.negated && node.condition.column == column &&
        node.condition.op == "eq") {
      return node.condition.value;
    }
  }
  return std::nullopt;
}

}  // namespace devbackend
