#include "platform/supabase/postgrest_builder.hpp"

#include <charconv>

#include "platform/http/url.hpp"
#include "platform/supabase/detail/postgrest_format.hpp"
#include "platform/supabase/postgrest_exception.hpp"

namespace platform::supabase {

namespace {

constexpr std::string_view kObjectMediaType = "application/vnd.pgrst.object+json";

std::string text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

PostgrestException manyRows(std::size_t rows, int status) {
  return PostgrestException("JSON object requested, multiple (or no) rows returned", "PGRST116",
                            "The result contains " + std::to_string(rows) + " rows", "", status == 200 ? 406 : status);
}

PostgrestException errorFrom(const HttpResponse& response) {
  try {
    auto body = nlohmann::json::parse(response.body);
    if (body.is_object()) {
      return PostgrestException(text(body, "message"), text(body, "code"), text(body, "details"), text(body, "hint"),
                                response.status);
    }
  } catch (const nlohmann::json::exception&) {
    // Not JSON: keep the text.
  }
  return PostgrestException(response.body.empty() ? response.reason : response.body, "", "", "", response.status);
}

std::optional<std::int64_t> countFrom(const HttpHeaders& headers) {
  auto range = headers.get("Content-Range");
  if (!range) return std::nullopt;
  const auto slash = range->rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto total = range->substr(slash + 1);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(total.data(), total.data() + total.size(), value);
  if (ec != std::errc{} || end != total.data() + total.size()) return std::nullopt;
  return value;
}

}  // namespace

PostgrestBuilder& PostgrestBuilder::add(std::string key, std::string value) {
  _state.query.emplace_back(std::move(key), std::move(value));
  return *this;
}

std::string& PostgrestBuilder::queryValue(std::string_view key) {
  for (auto& [k, v] : _state.query) {
    if (k == key) return v;
  }
  return _state.query.emplace_back(std::string(key), std::string()).second;
}

PostgrestBuilder& PostgrestBuilder::filter(std::string_view column, std::string_view op, const nlohmann::json& value) {
  detail::checkOperator(op);
  std::string operand;
  if (op == "in") {
    operand = value.is_array() ? detail::formatInList(value.get<std::vector<nlohmann::json>>())
                               : "(" + detail::formatListItem(value) + ")";
  } else if ((op == "cs" || op == "cd" || op == "ov") && value.is_array()) {
    operand = detail::formatArrayLiteral(value);
  } else {
    operand = detail::formatOperand(value);
  }
  return add(std::string(column), std::string(op) + "." + operand);
}

PostgrestBuilder& PostgrestBuilder::isNull(std::string_view column) { return add(std::string(column), "is.null"); }

PostgrestBuilder& PostgrestBuilder::is(std::string_view column, bool value) {
  return add(std::string(column), value ? "is.true" : "is.false");
}

PostgrestBuilder& PostgrestBuilder::in(std::string_view column, const std::vector<nlohmann::json>& values) {
  return add(std::string(column), "in." + detail::formatInList(values));
}

PostgrestBuilder& PostgrestBuilder::contains(std::string_view column, const nlohmann::json& value) {
  return add(std::string(column), "cs." + (value.is_array() ? detail::formatArrayLiteral(value) : value.dump()));
}

PostgrestBuilder& PostgrestBuilder::match(const nlohmann::json& object) {
  for (const auto& [key, value] : object.items()) eq(key, value);
  return *this;
}

PostgrestBuilder& PostgrestBuilder::not_(std::string_view column, std::string_view op, const nlohmann::json& value) {
  filter(column, op, value);
  auto& v = _state.query.back().second;
  v.insert(0, "not.");
  return *this;
}

PostgrestBuilder& PostgrestBuilder::or_(const std::vector<PostgrestCondition>& conditions) {
  return add("or", joinConditions(conditions));
}

PostgrestBuilder& PostgrestBuilder::select(std::string_view columns) {
  queryValue("select") = detail::cleanColumns(columns);
  if (_state.writes) _state.selected = true;
  return *this;
}

PostgrestBuilder& PostgrestBuilder::order(std::string_view column, OrderOptions options) {
  auto& v = queryValue("order");
  if (!v.empty()) v.push_back(',');
  v += column;
  v += options.ascending ? ".asc" : ".desc";
  v += options.nullsFirst ? ".nullsfirst" : ".nullslast";
  return *this;
}

PostgrestBuilder& PostgrestBuilder::limit(std::int64_t count) {
  queryValue("limit") = std::to_string(count);
  return *this;
}

PostgrestBuilder& PostgrestBuilder::range(std::int64_t from, std::int64_t to) {
  queryValue("offset") = std::to_string(from);
  queryValue("limit") = std::to_string(to - from + 1);
  return *this;
}

PostgrestBuilder& PostgrestBuilder::single() {
  _state.shape = State::Shape::single;
  return *this;
}

PostgrestBuilder& PostgrestBuilder::maybeSingle() {
  _state.shape = State::Shape::maybeSingle;
  return *this;
}

HttpRequest PostgrestBuilder::buildRequest(const HttpHeaders& authorization) const {
  return build(_state, authorization);
}

HttpRequest PostgrestBuilder::build(const State& s, const HttpHeaders& authorization) {
  HttpRequest request;
  request.method = s.method;
  request.timeout = s.context->timeout;
  request.url.reserve(s.context->url.size() + s.path.size() + 64);
  request.url = s.context->url;
  request.url += s.path;
  char separator = '?';
  for (const auto& [key, value] : s.query) {
    request.url.push_back(separator);
    separator = '&';
    request.url += encodeQueryComponent(key);
    request.url.push_back('=');
    request.url += encodeQueryComponent(value);
  }
  request.headers = authorization;
  // maybeSingle reads an array and checks its length here: the object media
  // type would turn "no row" into an error.
  request.headers.add("Accept", s.shape == State::Shape::single ? std::string(kObjectMediaType)
                                                                 : std::string("application/json"));
  std::string prefer;
  for (const auto& p : s.prefer) {
    if (!prefer.empty()) prefer += ",";
    prefer += p;
  }
  if (s.writes) {
    if (!prefer.empty()) prefer += ",";
    prefer += s.selected ? "return=representation" : "return=minimal";
  }
  if (s.count != CountOption::none) {
    if (!prefer.empty()) prefer += ",";
    prefer += s.count == CountOption::exact ? "count=exact" : s.count == CountOption::planned ? "count=planned" : "count=estimated";
  }
  if (!prefer.empty()) request.headers.add("Prefer", std::move(prefer));
  if (s.body) {
    request.headers.add("Content-Type", "application/json");
    request.body = *s.body;
  }
  return request;
}

tk::Future<PostgrestResponse> PostgrestBuilder::execute() const { return run(_state); }

tk::Future<PostgrestResponse> PostgrestBuilder::run(State state) {
  const auto& context = *state.context;
  auto authorization = co_await context.authorizedHeaders();
  auto response = co_await context.http->send(build(state, authorization));
  if (!response.ok()) throw errorFrom(response);

  PostgrestResponse result;
  result.status = response.status;
  if (state.count != CountOption::none) result.count = countFrom(response.headers);
  if (state.method == "HEAD" || response.body.empty()) co_return result;
  try {
    result.data = co_await context.decodeJson(std::move(response.body));
  } catch (const nlohmann::json::exception& e) {
    throw PostgrestException(std::string("unreadable answer: ") + e.what(), "", "", "", response.status);
  }
  if (state.shape != State::Shape::many && result.data.is_array()) {
    const auto rows = result.data.size();
    if (rows == 1) {
      result.data = std::move(result.data[0]);
    } else if (rows == 0 && state.shape == State::Shape::maybeSingle) {
      result.data = nullptr;
    } else {
      throw manyRows(rows, response.status);
    }
  }
  co_return result;
}

}  // namespace platform::supabase
