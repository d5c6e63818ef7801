/*
 * Collects the parts of one table-layer request, then sends it and decodes the answer. Filters and
 * transforms only record unescaped key/value pairs and flags in a State; build() alone turns these
 * into an address, headers and a body. Builder copies share the State until one of them changes
 * it, and execute() passes the same pointer to run(), so changing the builder afterwards leaves a
 * request in flight untouched. run() gets a token, sends, turns error answers into
 * PostgrestException, reads the count, decodes the JSON and checks the one-row shapes last.
 */
#include "platform/supabase/postgrest_builder.hpp"

#include <charconv>

#include "platform/http/url.hpp"
#include "platform/supabase/detail/json_members.hpp"
#include "platform/supabase/detail/postgrest_format.hpp"
#include "platform/supabase/detail/settled.hpp"
#include "platform/supabase/postgrest_exception.hpp"
#include "toolkit/async/run_on_worker.hpp"

namespace platform::supabase {

using detail::textMember;

namespace {

constexpr std::string_view kObjectMediaType = "application/vnd.pgrst.object+json";

// A 200 is reported as 406, because the answer succeeded but its row count did not fit; another
// status, such as 201 after an insert, is kept.
PostgrestException manyRows(std::size_t rows, int status) {
  return PostgrestException("JSON object requested, multiple (or no) rows returned", "PGRST116",
                            "The result contains " + std::to_string(rows) + " rows", "", status == 200 ? 406 : status);
}

// A JSON object supplies the four error fields. Anything else, including valid JSON such as an
// array or a bare string, falls through to the raw body as message, or to the reason phrase when
// the body is empty.
PostgrestException postgrestErrorFrom(const HttpResponse& response) {
  try {
    auto body = nlohmann::json::parse(response.body);
    if (body.is_object()) {
      return PostgrestException(textMember(body, "message"), textMember(body, "code"), textMember(body, "details"), textMember(body, "hint"),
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

// Copy on write: every change must go through here, since writing to _state directly would also
// alter the builders and running requests that share it.
PostgrestBuilder::State& PostgrestBuilder::mutableState() {
  if (_state.use_count() > 1) _state = std::make_shared<State>(*_state);
  return *_state;
}

PostgrestBuilder& PostgrestBuilder::add(std::string key, std::string value) {
  mutableState().query.emplace_back(std::move(key), std::move(value));
  return *this;
}

// Finds the value of a key that may appear once only, adding an empty one if it is absent. The
// reference points into the query vector, so use it before anything else is added.
std::string& PostgrestBuilder::queryValue(std::string_view key) {
  auto& query = mutableState().query;
  for (auto& [k, v] : query) {
    if (k == key) return v;
  }
  return query.emplace_back(std::string(key), std::string()).second;
}

// The operator decides how the value is written: "in" needs a parenthesised list, so a lone value
// is wrapped as a list of one, and the array operators take an array literal. A non-array value
// for those falls to the plain operand form, as with other operators.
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

// Copies the operand's text into the query, because a PostgrestOperand may only view the caller's
// string and does not outlive the call.
PostgrestBuilder& PostgrestBuilder::compare(std::string_view column, std::string_view op,
                                            const PostgrestOperand& value) {
  std::string operand;
  operand.reserve(op.size() + 1 + value.text().size());
  operand += op;
  operand.push_back('.');
  operand += value.text();
  return add(std::string(column), std::move(operand));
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
  for (const auto& [key, value] : object.items()) compare(key, "eq", value);
  return *this;
}

PostgrestBuilder& PostgrestBuilder::not_(std::string_view column, std::string_view op, const nlohmann::json& value) {
  filter(column, op, value);
  // filter() has just appended its pair, so the last entry is the one to negate: "eq.5" becomes
  // "not.eq.5".
  auto& v = mutableState().query.back().second;
  v.insert(0, "not.");
  return *this;
}

// Appended rather than merged, so a second or_ call adds its own group beside the first.
PostgrestBuilder& PostgrestBuilder::or_(const std::vector<PostgrestCondition>& conditions) {
  return add("or", joinConditions(conditions));
}

PostgrestBuilder& PostgrestBuilder::select(std::string_view columns) {
  queryValue("select") = detail::cleanColumns(columns);
  auto& state = mutableState();
  // Only a write needs the flag; it switches the Prefer header in build() from a minimal answer to
  // the written rows. On a read the column list alone matters.
  if (state.writes) state.selected = true;
  return *this;
}

// Extends a single "order" parameter: sorting by name, then by id descending, gives
// "name.asc.nullslast,id.desc.nullslast".
PostgrestBuilder& PostgrestBuilder::order(std::string_view column, OrderOptions options) {
  auto& v = queryValue("order");
  v.reserve(v.size() + column.size() + 24);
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

// Both ends are included, hence the + 1: range(10, 19) gives offset=10 and limit=10. A later
// limit() replaces that limit but keeps the offset.
PostgrestBuilder& PostgrestBuilder::range(std::int64_t from, std::int64_t to) {
  queryValue("offset") = std::to_string(from);
  queryValue("limit") = std::to_string(to - from + 1);
  return *this;
}

PostgrestBuilder& PostgrestBuilder::single() {
  mutableState().shape = State::Shape::single;
  return *this;
}

PostgrestBuilder& PostgrestBuilder::maybeSingle() {
  mutableState().shape = State::Shape::maybeSingle;
  return *this;
}

HttpRequest PostgrestBuilder::buildRequest(const std::optional<std::string>& accessToken) const {
  return build(*_state, accessToken);
}

HttpRequest PostgrestBuilder::build(const State& s, const std::optional<std::string>& accessToken) {
  HttpRequest request;
  request.method = s.method;
  request.timeout = s.context->timeout;
  auto& url = request.url;
  // Room for the whole address when nothing needs escaping, the usual case.
  std::size_t length = s.context->url.size() + s.pathPrefix.size() + s.name.size();
  // The 2 covers the separator and the equals sign of each pair.
  for (const auto& [key, value] : s.query) length += key.size() + value.size() + 2;
  url.reserve(length + 16);
  url = s.context->url;
  url += s.pathPrefix;
  appendPathSegment(url, s.name);
  char separator = '?';
  for (const auto& [key, value] : s.query) {
    url.push_back(separator);
    separator = '&';
    appendQueryComponent(url, key);
    url.push_back('=');
    appendQueryComponent(url, value);
  }
  request.headers.reserve(s.body ? 5 : 4);
  request.headers.add("apikey", s.context->apiKey);
  std::string bearer = "Bearer ";
  // Without a user token the API key also serves as the bearer, so the request goes out as the
  // anonymous role.
  bearer += accessToken ? *accessToken : s.context->apiKey;
  request.headers.add("Authorization", std::move(bearer));
  // maybeSingle reads an array and checks its length here: the object media
  // type would turn "no row" into an error.
  request.headers.add("Accept", s.shape == State::Shape::single ? std::string(kObjectMediaType)
                                                                 : std::string("application/json"));
  // Preferences share one comma-separated header, for example
  // "resolution=merge-duplicates,return=minimal,count=exact". It is left out when there are none,
  // as on a plain read.
  std::string prefer;
  auto addPrefer = [&prefer](std::string_view p) {
    if (!prefer.empty()) prefer.push_back(',');
    prefer += p;
  };
  for (const auto& p : s.prefer) addPrefer(p);
  if (s.writes) addPrefer(s.selected ? "return=representation" : "return=minimal");
  switch (s.count) {
    case CountOption::none: break;
    case CountOption::exact: addPrefer("count=exact"); break;
    case CountOption::planned: addPrefer("count=planned"); break;
    case CountOption::estimated: addPrefer("count=estimated"); break;
  }
  if (!prefer.empty()) request.headers.add("Prefer", std::move(prefer));
  if (s.body) {
    request.headers.add("Content-Type", "application/json");
    request.body = *s.body;
  }
  return request;
}

tk::Future<PostgrestResponse> PostgrestBuilder::execute() const { return run(_state); }

// Static and given its own pointer to the state, so the coroutine stays valid even if the
// temporary builder it was started from is gone before the answer arrives.
tk::Future<PostgrestResponse> PostgrestBuilder::run(std::shared_ptr<const State> state) {
  const auto& context = *state->context;
  // Starts as ready with no token, which is what remains when there is no provider. The provider
  // is awaited only if it has no immediate answer.
  AccessTokenProvider::Now token{true, std::nullopt};
  if (context.tokens) {
    token = context.tokens->accessTokenNow();
    if (!token.ready) token.token = co_await context.tokens->accessToken();
  }
  // `sent` has to stay in scope to the end, as `response` refers to the value it holds.
  auto sent = context.http->send(build(*state, token.token));
  co_await detail::settled(sent);
  const HttpResponse& response = sent.get();  // read in place: the body is not copied
  if (!response.ok()) throw postgrestErrorFrom(response);

  PostgrestResponse result;
  result.status = response.status;
  if (state->count != CountOption::none) result.count = countFrom(response.headers);
  // A HEAD request is made for its count, which is already read by now. Empty answers, such as
  // those to minimal writes, also leave here, so they skip the row check below.
  if (state->method == "HEAD" || response.body.empty()) co_return result;
  try {
    // The context chooses by body size whether to decode on a worker or right here; a parse error
    // from either way ends in the catch below.
    if (context.decodesOnWorker(response.body.size())) {
      result.data = std::move(*co_await context.decodeJson(response.body));
    } else {
      result.data = context.decodeNow(response.body);
    }
  } catch (const nlohmann::json::exception& e) {
    throw PostgrestException(std::string("unreadable answer: ") + e.what(), "", "", "", response.status);
  }
  // Only arrays are checked; an object, as the single media type yields, passes unchanged. One row
  // is unwrapped, no row is null for maybeSingle, and the rest fail.
  if (state->shape != State::Shape::many && result.data.is_array()) {
    const auto rows = result.data.size();
    if (rows == 1) {
      // Moved to a local first, so the row is detached from the array that the assignment
      // replaces.
      auto row = std::move(result.data[0]);
      result.data = std::move(row);
    } else if (rows == 0 && state->shape == State::Shape::maybeSingle) {
      result.data = nullptr;
    } else {
      throw manyRows(rows, response.status);
    }
  }
  co_return result;
}

}  // namespace platform::supabase
