/*
 * Checks the PostgREST query builders from both ends: a large table compares the exact request
 * each chain of calls produces, and the later tests feed scripted answers back to check rows,
 * counts and errors. Requests run on a loop with a fake clock and a fake HTTP client, so nothing
 * is sent or completed until the loop runs. The address checks compare text, so the order of
 * parameters, which follows the order of the calls, is part of what is pinned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/supabase/postgrest_exception.hpp"
#include "platform/supabase/postgrest_query_builder.hpp"
#include "platform/supabase/postgrest_rpc.hpp"
#include "platform/testing/fake_http_client.hpp"

namespace platform::supabase {
namespace {

using Answer = testing::FakeHttpClient::Answer;
using C = PostgrestCondition;
using nlohmann::json;

constexpr const char* kBase = "https://project.test";

// Both ways of asking read `token` at the moment of the call, so a test can sign a user in between
// two requests by assigning it. Left empty, it stands for nobody signed in.
class FixedToken final : public AccessTokenProvider {
 public:
  std::optional<std::string> token;
  tk::Future<std::optional<std::string>> accessToken() override { return tk::Future<std::optional<std::string>>::value(token); }
  Now accessTokenNow() const override { return {true, token}; }
};

// The members depend on each other in declaration order: the loop is built on the clock, and the
// context takes the HTTP client and the token source. Moving one above what it uses would hand
// over an object not yet constructed.
struct PostgrestTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<testing::FakeHttpClient> http = std::make_shared<testing::FakeHttpClient>();
  std::shared_ptr<FixedToken> tokens = std::make_shared<FixedToken>();
  std::shared_ptr<ServiceContext> context = std::make_shared<ServiceContext>(
      ServiceContext{.url = kBase, .apiKey = "anon-key", .http = http, .tokens = tokens});

  PostgrestQueryBuilder from(const std::string& table) { return PostgrestQueryBuilder(context, table); }

  // Sends the request and gives what went on the wire.
  HttpRequest sent(const PostgrestBuilder& builder) {
    // An empty list is enough for looking at the request, though `single()` fails on it. For that
    // reason the outcome is ignored here; the answer's handling has its own tests.
    http->enqueue(Answer::json(200, json::array()));
    auto f = builder.execute();
    loop.runUntilIdle();
    f.ignore();
    // Returned by value, so the caller's copy stays as it is when the next request is logged.
    return http->lastRequest();
  }

  template <class T>
  T await(const tk::Future<T>& f) {
    // Runs the loop until nothing is left to do, which suits answers decoded on the loop. Work
    // handed to another thread may still be under way then; the large-answer test waits with
    // runUntil() instead.
    loop.runUntilIdle();
    EXPECT_TRUE(f.isDone());
    return f.get();
  }

  // Gives the exception itself, so that a test can check its fields. An exception of another type
  // passes through to the test, and a call that succeeds is recorded as a failure.
  PostgrestException failure(const tk::Future<PostgrestResponse>& f) {
    loop.runUntilIdle();
    try {
      f.get();
    } catch (const PostgrestException& e) {
      return e;
    }
    ADD_FAILURE() << "expected a PostgrestException";
    // Only lets the function return something after the recorded failure, so that the test's
    // remaining checks still run.
    return PostgrestException("", "", "", "", 0);
  }
};

// One row of the table: a chain of builder calls and the request it must become. `build` receives
// the fixture because the chains start from its from() or its context.
struct RequestCase {
  const char* name;
  std::function<PostgrestBuilder(PostgrestTest&)> build;
  const char* method;
  const char* target;  // path and query, after the base address
  const char* prefer;  // "" when absent
  const char* accept;
  const char* body;  // "" when absent
};

TEST_F(PostgrestTest, EveryBuilderCallProducesTheProtocolsRequest) {
  // Some expectations are worked out rather than copied. `range(10, 19)` includes both ends, so it
  // becomes offset 10 and limit 19 - 10 + 1 = 10. A batch whose rows differ names the union of
  // their keys in `columns`, here "a" and "b", since the second row has a key the first lacks.
  // Writes ask for `return=minimal` until `select()` is chained on, which turns this into
  // `return=representation`.
  const std::vector<RequestCase> cases = {
      {"select all", [](auto& t) { return t.from("review_sheets").select(); }, "GET",
       "/rest/v1/review_sheets?select=*", "", "application/json", ""},
      {"select list loses its blanks, keeps quoted ones",
       [](auto& t) { return t.from("creator_packs").select("*, level:academic_levels(short_title, \"a b\")"); }, "GET",
       "/rest/v1/creator_packs?select=*,level:academic_levels(short_title,%22a%20b%22)", "", "application/json", ""},
      {"eq keeps commas, quotes and parentheses inside the value",
       [](auto& t) { return t.from("t").select().eq("name", "a,b (\"c\")"); }, "GET",
       "/rest/v1/t?select=*&name=eq.a,b%20(%22c%22)", "", "application/json", ""},
      {"a value cannot add a parameter",
       [](auto& t) { return t.from("t").select().eq("name", "x&select=secret#frag"); }, "GET",
       "/rest/v1/t?select=*&name=eq.x%26select%3Dsecret%23frag", "", "application/json", ""},
      {"comparisons of numbers and booleans",
       [](auto& t) { return t.from("t").select("id").gt("n", 3).gte("m", 4.5).lt("o", -1).lte("p", 0).neq("b", true); },
       "GET", "/rest/v1/t?select=id&n=gt.3&m=gte.4.5&o=lt.-1&p=lte.0&b=neq.true", "", "application/json", ""},
      {"like and ilike patterns",
       [](auto& t) { return t.from("t").select().like("a", "Ma*").ilike("b", "%x y%"); }, "GET",
       "/rest/v1/t?select=*&a=like.Ma*&b=ilike.%25x%20y%25", "", "application/json", ""},
      {"is null, true, false",
       [](auto& t) { return t.from("t").select().isNull("deleted_at").is("is_active", true).is("hidden", false); },
       "GET", "/rest/v1/t?select=*&deleted_at=is.null&is_active=is.true&hidden=is.false", "", "application/json", ""},
      {"in list quotes what the list syntax reads",
       [](auto& t) {
         // Values go bare unless the list syntax would misread them. Commas, parentheses, quotes
         // and backslashes force double quotes, with inner quotes and backslashes escaped by a
         // backslash. The text "null" is quoted to keep it apart from the keyword, and an empty
         // text becomes a pair of quotes. The number 1 stays bare. In the address a quote shows as
         // %22 and a backslash as %5C.
         return t.from("t").select().in("name", {"a", "b,c", "say \"hi\"", "back\\slash", "(x)", 1, "null", ""});
       },
       "GET",
       "/rest/v1/t?select=*&name=in.(a,%22b,c%22,%22say%20%5C%22hi%5C%22%22,%22back%5C%5Cslash%22,%22(x)%22,1,"
       "%22null%22,%22%22)",
       "", "application/json", ""},
      {"not with in and eq",
       [](auto& t) { return t.from("t").select().not_("status", "in", json::array({"a", "b c"})).not_("x", "eq", "y"); },
       "GET", "/rest/v1/t?select=*&status=not.in.(a,%22b%20c%22)&x=not.eq.y", "", "application/json", ""},
      {"or with a nested and, values quoted",
       [](auto& t) {
         // Inside a condition tree, commas and parentheses separate the parts, so "x,y)" must be
         // quoted here, while a plain `eq` filter leaves such characters unquoted. A negation goes
         // between the column and the operator: `d.not.in.(2,3)`.
         return t.from("t").select().or_(
             {C::eq("a", 1), C::and_({C::isNull("b"), C::eq("c", "x,y)")}), C::not_(C::in("d", {2, 3}))});
       },
       "GET", "/rest/v1/t?select=*&or=(a.eq.1,and(b.is.null,c.eq.%22x,y)%22),d.not.in.(2,3))", "", "application/json",
       ""},
      {"order by two columns, then limit",
       [](auto& t) {
         // Two calls add to one `order` parameter instead of repeating it. Nulls go last in both
         // directions unless asked otherwise, and this is always spelled out.
         return t.from("t").select().order("order_index").order("created_at", {.ascending = false}).limit(5);
       },
       "GET", "/rest/v1/t?select=*&order=order_index.asc.nullslast,created_at.desc.nullslast&limit=5", "",
       "application/json", ""},
      {"nulls first", [](auto& t) { return t.from("t").select().order("a", {.ascending = false, .nullsFirst = true}); },
       "GET", "/rest/v1/t?select=*&order=a.desc.nullsfirst", "", "application/json", ""},
      {"range", [](auto& t) { return t.from("t").select().range(10, 19); }, "GET",
       "/rest/v1/t?select=*&offset=10&limit=10", "", "application/json", ""},
      {"contains one element",
       [](auto& t) { return t.from("creator_packs").select().contains("visibility_countries", json::array({"FR"})); },
       "GET", "/rest/v1/creator_packs?select=*&visibility_countries=cs.%7BFR%7D", "", "application/json", ""},
      {"match", [](auto& t) { return t.from("t").select().match({{"a", 1}, {"b", "x"}}); }, "GET",
       "/rest/v1/t?select=*&a=eq.1&b=eq.x", "", "application/json", ""},
      {"single asks for one object", [](auto& t) { return t.from("t").select().eq("id", 12).single(); }, "GET",
       "/rest/v1/t?select=*&id=eq.12", "", "application/vnd.pgrst.object+json", ""},
      {"maybeSingle reads a list", [](auto& t) { return t.from("t").select().eq("id", 12).maybeSingle(); }, "GET",
       "/rest/v1/t?select=*&id=eq.12", "", "application/json", ""},
      {"count only", [](auto& t) { return t.from("t").select("*", {.count = CountOption::exact, .head = true}); },
       "HEAD", "/rest/v1/t?select=*", "count=exact", "application/json", ""},
      {"insert one row, nothing back", [](auto& t) { return t.from("t").insert({{"name", "x"}}); }, "POST",
       "/rest/v1/t", "return=minimal", "application/json", R"({"name":"x"})"},
      {"insert, select it back as one object",
       [](auto& t) { return t.from("t").insert({{"name", "x"}}).select().single(); }, "POST", "/rest/v1/t?select=*",
       "return=representation", "application/vnd.pgrst.object+json", R"({"name":"x"})"},
      {"insert a batch whose rows differ",
       [](auto& t) { return t.from("t").insert(json::array({{{"a", 1}}, {{"a", 2}, {"b", 3}}})); }, "POST",
       "/rest/v1/t?columns=%22a%22,%22b%22", "return=minimal", "application/json", R"([{"a":1},{"a":2,"b":3}])"},
      {"update with a filter, rows back",
       [](auto& t) { return t.from("review_sheets").update({{"deleted_at", "2025-01-01T00:00:00"}}).eq("id", 3).select(); },
       "PATCH", "/rest/v1/review_sheets?id=eq.3&select=*", "return=representation", "application/json",
       R"({"deleted_at":"2025-01-01T00:00:00"})"},
      {"upsert on a conflict column",
       [](auto& t) { return t.from("t").upsert({{"uuid", "u"}, {"n", 1}}, {.onConflict = "uuid"}); }, "POST",
       "/rest/v1/t?on_conflict=uuid", "resolution=merge-duplicates,return=minimal", "application/json",
       R"({"n":1,"uuid":"u"})"},
      {"upsert ignoring duplicates, counted",
       [](auto& t) {
         // All wishes share one `Prefer` header, in the order duplicates, return, count. No
         // conflict column was given, so `on_conflict` is left out.
         return t.from("t").upsert({{"id", 1}}, {.ignoreDuplicates = true, .count = CountOption::exact});
       },
       "POST", "/rest/v1/t", "resolution=ignore-duplicates,return=minimal,count=exact", "application/json",
       R"({"id":1})"},
      {"delete", [](auto& t) { return t.from("t").delete_().eq("id", 3); }, "DELETE", "/rest/v1/t?id=eq.3",
       "return=minimal", "application/json", ""},
      {"a table name is one path segment", [](auto& t) { return t.from("a/../b?x").select(); }, "GET",
       "/rest/v1/a%2F..%2Fb%3Fx?select=*", "", "application/json", ""},
      {"procedure call", [](auto& t) { return rpcCall(t.context, "delete_folder", {{"p_folder_id", 4}}); }, "POST",
       "/rest/v1/rpc/delete_folder", "", "application/json", R"({"p_folder_id":4})"},
      {"procedure without arguments", [](auto& t) { return rpcCall(t.context, "family_my_parents"); }, "POST",
       "/rest/v1/rpc/family_my_parents", "", "application/json", "{}"},
      {"read-only procedure by GET",
       [](auto& t) {
         // With GET the arguments move from the body to the query, and an array is written in
         // braces: [1, 2] becomes {1,2}, encoded as %7B1,2%7D. Filters and ordering can still be
         // chained and come after the arguments.
         return rpcCall(t.context, "f", {{"a", "x y"}, {"ids", json::array({1, 2})}}, {.get = true}).order("id");
       },
       "GET", "/rest/v1/rpc/f?a=x%20y&ids=%7B1,2%7D&order=id.asc.nullslast", "", "application/json", ""},
  };
  for (const auto& c : cases) {
    // Names the failing row in the output, as the checks below are the same for all of them.
    SCOPED_TRACE(c.name);
    const auto request = sent(c.build(*this));
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.url, std::string(kBase) + c.target);
    // A missing header and an empty one read the same here, which is how "" in the table can mean
    // that no preference is sent.
    EXPECT_EQ(request.headers.get("Prefer").value_or(""), c.prefer);
    EXPECT_EQ(request.headers.get("Accept"), c.accept);
    EXPECT_EQ(request.body, c.body);
    // Content-Type must be there exactly when there is a body, so reads and deletes go without it,
    // while a procedure without arguments still sends "{}" and has one.
    EXPECT_EQ(request.headers.get("Content-Type").has_value(), *c.body != '\0');
    EXPECT_EQ(request.headers.get("apikey"), "anon-key");
  }
}

// The token is looked up per request and not when the context is built: the same context sends the
// anonymous key first and the user's token after the assignment.
TEST_F(PostgrestTest, TheBearerIsTheUsersTokenWhenSignedInElseTheAnonymousKey) {
  EXPECT_EQ(sent(from("t").select()).headers.get("Authorization"), "Bearer anon-key");
  tokens->token = "user-jwt";
  EXPECT_EQ(sent(from("t").select()).headers.get("Authorization"), "Bearer user-jwt");
}

// `eq` changes the builder it is called on, so a copy must share no filters with its source;
// otherwise a base query reused for several narrower ones would collect all their filters.
TEST_F(PostgrestTest, BuildersChainOnTemporariesAndCopiesStayIndependent) {
  auto base = from("t").select().eq("a", 1);
  auto narrower = base;
  narrower.eq("b", 2);
  EXPECT_EQ(sent(base).url, std::string(kBase) + "/rest/v1/t?select=*&a=eq.1");
  EXPECT_EQ(sent(narrower).url, std::string(kBase) + "/rest/v1/t?select=*&a=eq.1&b=eq.2");
}

// The failure looks the same to callers whether the server refuses or the client finds the wrong
// number of rows itself: code PGRST116 with status 406.
TEST_F(PostgrestTest, SingleFailsWithPGRST116OnNoRowOrTwoRows) {
  // The server's own refusal of the object media type.
  http->enqueue(Answer::json(406, {{"code", "PGRST116"},
                                   {"details", "The result contains 0 rows"},
                                   {"hint", nullptr},
                                   {"message", "JSON object requested, multiple (or no) rows returned"}}));
  // The server's fields come through unchanged, except that a null hint is read as an empty
  // string.
  auto e = failure(from("t").select().eq("id", 1).single().execute());
  EXPECT_EQ(e.code(), "PGRST116");
  EXPECT_EQ(e.status(), 406);
  EXPECT_EQ(e.details(), "The result contains 0 rows");
  EXPECT_EQ(e.hint(), "");
  // A server that answers with a list anyway: the contract is checked here.
  for (const auto& rows : {json::array(), json::array({{{"id", 1}}, {{"id", 2}}})}) {
    http->enqueue(Answer::json(200, rows));
    // Status 200 with zero rows, then with two. The client turns both into the error and puts the
    // number it counted into the details, as in "0 rows".
    auto e2 = failure(from("t").select().single().execute());
    EXPECT_EQ(e2.code(), "PGRST116");
    EXPECT_EQ(e2.status(), 406);
    EXPECT_THAT(e2.details(), ::testing::HasSubstr(std::to_string(rows.size()) + " rows"));
  }
  // A single object, as the requested media type promises, is passed on as it is.
  http->enqueue(Answer::json(200, {{"id", 1}}));
  EXPECT_EQ(await(from("t").select().single().execute()).data, json({{"id", 1}}));
}

// The request asks for an ordinary list, so no row is not an error for the server and the client
// does the counting: none gives null, one is taken out of its list, and two raise the same code as
// `single()`.
TEST_F(PostgrestTest, MaybeSingleGivesNullOrTheRowAndRefusesTwo) {
  http->enqueue(Answer::json(200, json::array()));
  EXPECT_TRUE(await(from("t").select().maybeSingle().execute()).data.is_null());
  http->enqueue(Answer::json(200, json::array({{{"id", 7}}})));
  EXPECT_EQ(await(from("t").select().maybeSingle().execute()).data, json({{"id", 7}}));
  http->enqueue(Answer::json(200, json::array({{{"id", 7}}, {{"id", 8}}})));
  EXPECT_EQ(failure(from("t").select().maybeSingle().execute()).code(), "PGRST116");
}

// Moves from a full error body to ones with less to offer, so that callers can rely on a
// PostgrestException in each case.
TEST_F(PostgrestTest, ErrorsCarryCodeMessageDetailsHintAndStatus) {
  http->enqueue(Answer::json(409, {{"code", "23505"},
                                   {"message", "duplicate key value violates unique constraint"},
                                   {"details", "Key (uuid)=(u) already exists."},
                                   {"hint", "Use upsert"}}));
  auto e = failure(from("t").insert({{"uuid", "u"}}).execute());
  EXPECT_EQ(e.code(), "23505");
  EXPECT_EQ(e.message(), "duplicate key value violates unique constraint");
  EXPECT_EQ(e.details(), "Key (uuid)=(u) already exists.");
  EXPECT_EQ(e.hint(), "Use upsert");
  EXPECT_EQ(e.status(), 409);
  EXPECT_THAT(e.what(), ::testing::HasSubstr("duplicate key"));

  // Text that is not JSON becomes the message as a whole, and the code stays empty, so code that
  // branches on `code()` must allow for "".
  http->enqueue(Answer::text(502, "upstream down"));
  auto e2 = failure(from("t").select().execute());
  EXPECT_EQ(e2.message(), "upstream down");
  EXPECT_EQ(e2.status(), 502);
  EXPECT_EQ(e2.code(), "");

  // A success status does not help when the body cannot be parsed: the result is an exception and
  // not empty data.
  http->enqueue(Answer::text(200, "{not json", "application/json"));
  EXPECT_THAT(failure(from("t").select().execute()).message(), ::testing::HasSubstr("unreadable answer"));
}

// No answer came, so there is no status or code to report and the HttpError is not wrapped.
// Callers that want to handle both a refusal and a lost connection have to catch two types. The
// failure() helper is not used here because it expects the other one.
TEST_F(PostgrestTest, ATransportFailureComesThroughAsItIs) {
  http->enqueue(Answer::fail(HttpError(HttpError::Kind::connection, "GET https://project.test/rest/v1/t: refused")));
  auto f = from("t").select().execute();
  loop.runUntilIdle();
  EXPECT_THROW(f.get(), HttpError);
}

// A write that asked for nothing back has null data, and its status is still available.
TEST_F(PostgrestTest, MinimalWritesHaveNoDataAndCountsComeFromContentRange) {
  http->enqueue(Answer::empty(201));
  auto written = await(from("t").insert({{"a", 1}}).execute());
  EXPECT_TRUE(written.data.is_null());
  EXPECT_EQ(written.status, 201);
  http->enqueue(Answer::empty(200, {{"Content-Range", "*/42"}}));
  EXPECT_EQ(await(from("t").select("*", {.count = CountOption::exact, .head = true}).execute()).count, 42);
  // A star after the slash means that the total is unknown. The count must then be empty and not 0
  // or the number of rows received, which is 2 here.
  http->enqueue(Answer::json(200, json::array({1, 2}), {{"Content-Range", "0-1/*"}}));
  auto unknown = await(from("t").select("*", {.count = CountOption::estimated}).execute());
  EXPECT_EQ(unknown.count, std::nullopt);
  EXPECT_EQ(unknown.data.size(), 2u);
}

// Decoding moves to a worker above a size threshold, so that a long parse does not hold up the
// loop; the result must not depend on which way was taken.
TEST_F(PostgrestTest, LargeAnswersAreParsedOffTheLoopWithTheSameResult) {
  // Lowered so far that the 200 rows below are well past it, without needing a really large
  // answer.
  context->workerDecodeThreshold = 16;
  json rows = json::array();
  for (int i = 0; i < 200; ++i) rows.push_back({{"id", i}, {"name", "row " + std::to_string(i)}});
  http->enqueue(Answer::json(200, rows));
  auto f = from("t").select().execute();
  // Waits until the worker has handed its result back to the loop. The await() helper would not
  // do, since the loop can be idle while the worker is still parsing.
  ASSERT_TRUE(loop.runUntil([&] { return f.isDone(); }));
  EXPECT_EQ(f.get().data, rows);
}

}  // namespace
}  // namespace platform::supabase
