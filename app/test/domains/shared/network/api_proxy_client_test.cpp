/*
 * Checks how the proxy client wraps calls into requests to one edge function and turns the answers
 * into results. Tests queue HTTP answers in the order in which the client should ask for them, run
 * the call, then read the result and the request log. Many of them concern the session: a refresh
 * before the call when it has expired, one refresh and one retry after a 401, and no retry once
 * the session has changed. The last two check the result type and the route helpers without any
 * backend.
 */
#include "app/lib/domains/shared/network/api_proxy_client.hpp"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/network/api_proxy_routes.hpp"
#include "app/test/support/backend_fixture.hpp"

namespace quorvel {
namespace {

using nlohmann::json;

struct ApiProxyClientTest : testing::BackendFixture {
  ApiProxyClient proxy() { return ApiProxyClient(client(), "Test"); }
  // The expiry lies 3600 seconds ahead on the fixture's clock, not the system's, so the new
  // session counts as valid in the test's own time.
  json tokenAnswer(const std::string& access) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    return sessionJson(access, "refresh-2", now + 3600);
  }
  // Counts the logged requests whose URL contains the part; each comparison adds 0 or 1.
  int countTo(std::string_view part) const {
    int n = 0;
    for (const auto& r : http->requests()) n += r.url.find(part) != std::string::npos;
    return n;
  }
};

// The 401 is made by the client itself, as the empty request log shows: a caller sees the same
// status as for a session the backend refuses.
TEST_F(ApiProxyClientTest, SignedOutGivesNoSessionWithoutCallingTheBackend) {
  auto result = await(proxy().post("/v2/events/generate-podcast", {{"sheet_id", 1}}));
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No Supabase session");
  EXPECT_EQ(result.statusCode(), 401);
  EXPECT_TRUE(http->requests().empty());
}

// The wanted path and method travel inside the JSON body. A GET or DELETE envelope has no
// proxy_body key at all, and a query string stays part of proxy_path.
TEST_F(ApiProxyClientTest, SendsTheEnvelopeWithTheUsersToken) {
  signIn("access-1");
  http->enqueue(Answer::json(200, {{"ok", 1}}));
  http->enqueue(Answer::json(200, json::array()));
  http->enqueue(Answer::json(200, {{"success", true}}));
  auto posted = await(proxy().post("/v2/events/regenerate-content", {{"sheet_id", 3}}));
  auto got = await(proxy().get("/v2/coach/conversations?limit=2"));
  auto deleted = await(proxy().delete_("/v2/sheets/3/podcast"));
  EXPECT_TRUE(posted.ok() && got.ok() && deleted.ok());
  EXPECT_EQ(posted.responseBody(), json({{"ok", 1}}));
  ASSERT_EQ(http->requests().size(), 3u);
  const auto& post = http->requests()[0];
  EXPECT_EQ(target(post), "/functions/v1/api-proxy");
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(body(post), json({{"proxy_path", "/v2/events/regenerate-content"},
                              {"proxy_method", "POST"},
                              {"proxy_body", {{"sheet_id", 3}}}}));
  EXPECT_EQ(body(http->requests()[1]),
            json({{"proxy_path", "/v2/coach/conversations?limit=2"}, {"proxy_method", "GET"}}));
  EXPECT_EQ(body(http->requests()[2]), json({{"proxy_path", "/v2/sheets/3/podcast"}, {"proxy_method", "DELETE"}}));
}

TEST_F(ApiProxyClientTest, AnErrorInsideA2xxBodyIsAFailure) {
  struct Case {
    json body;
    std::optional<std::string> error;
  };
  // The client looks for an error at the top level and inside "data". A message replaces the
  // general "success=false", so {"success": false, "message": "nope"} gives "nope". A null error
  // counts as none, and bodies that are not objects are taken as results.
  const std::vector<Case> cases{
      {{{"error", "boom"}}, "boom"},
      {{{"success", false}}, "success=false"},
      {{{"success", false}, {"message", "nope"}}, "nope"},
      {{{"data", {{"error", "inner"}}}}, "inner"},
      {{{"data", {{"success", false}}}}, "success=false"},
      {{{"data", {{"success", false}, {"message", "m"}}}}, "m"},
      {{{"success", true}}, std::nullopt},
      {{{"error", nullptr}, {"data", {{"success", true}}}}, std::nullopt},
      {json::array({1, 2}), std::nullopt},
      {json("plain text"), std::nullopt},
  };
  signIn();
  for (const auto& c : cases) {
    http->enqueue(Answer::json(200, c.body));
    auto result = await(proxy().post("/v2/x", json::object()));
    // An empty expected error means success. The status stays 200 even for a failure, so callers
    // cannot tell the two apart by status alone.
    EXPECT_EQ(result.ok(), !c.error) << c.body;
    EXPECT_EQ(result.error(), c.error) << c.body;
    EXPECT_EQ(result.statusCode(), 200);
  }
  // A body that is plain text is kept as a JSON string.
  http->enqueue(Answer::text(200, "hello"));
  auto text = await(proxy().get("/v2/y"));
  EXPECT_TRUE(text.ok());
  EXPECT_EQ(text.responseBody(), json("hello"));
}

// The error text is built from the status and the "error" entry of the body. For the plain text
// 500 it carries the status's standard phrase instead of "oops".
TEST_F(ApiProxyClientTest, EdgeFunctionErrorsCarryStatusAndDetails) {
  signIn();
  http->enqueue(Answer::json(429, {{"error", "rate_limited"}}));
  auto limited = await(proxy().post("/v2/x", json::object()));
  EXPECT_EQ(limited.error(), "FunctionException(429): rate_limited");
  EXPECT_EQ(limited.statusCode(), 429);
  EXPECT_EQ(limited.responseBody(), json({{"error", "rate_limited"}}));

  http->enqueue(Answer::text(500, "oops"));
  auto broken = await(proxy().post("/v2/x", json::object()));
  EXPECT_EQ(broken.error(), "FunctionException(500): Internal Server Error");

  // No answer ever came, so the result has neither a status nor a body, only the failure.
  http->enqueue(Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "refused")));
  auto offline = await(proxy().get("/v2/x"));
  EXPECT_FALSE(offline.ok());
  EXPECT_FALSE(offline.statusCode());
  EXPECT_FALSE(offline.responseBody());
}

// The three queued answers are used in turn: the call with "old" gets a 401, the token request
// gets "new", and the repeated call carries "new" and succeeds.
TEST_F(ApiProxyClientTest, A401IsRetriedOnceAfterOneRefresh) {
  signIn("old");
  http->enqueue(Answer::json(401, {{"error", "jwt expired"}}));
  http->enqueue(Answer::json(200, tokenAnswer("new")));
  http->enqueue(Answer::json(200, {{"done", true}}));
  auto result = await(proxy().post("/v2/x", json::object()));
  EXPECT_TRUE(result.ok());
  ASSERT_EQ(http->requests().size(), 3u);
  EXPECT_NE(http->requests()[1].url.find("/auth/v1/token"), std::string::npos);
  EXPECT_EQ(http->requests()[2].headers.get("Authorization"), "Bearer new");

  // A second 401 is the answer: no third call.
  http->clearLog();
  // The session from the first half is still in place and the log has been cleared, so three
  // requests again mean call, refresh and one retry. The caller gets the body of the second 401,
  // "b", not that of the first.
  http->enqueue(Answer::json(401, {{"error", "a"}}));
  http->enqueue(Answer::json(200, tokenAnswer("newer")));
  http->enqueue(Answer::json(401, {{"error", "b"}}));
  auto refused = await(proxy().post("/v2/x", json::object()));
  EXPECT_EQ(refused.statusCode(), 401);
  EXPECT_EQ(refused.responseBody(), json({{"error", "b"}}));
  EXPECT_EQ(http->requests().size(), 3u);
}

TEST_F(ApiProxyClientTest, A401IsNotRetriedOnceTheSessionChangedHands) {
  const std::function<void()> switches[] = {
      [this] {  // a direct sign-in to another account
        // A different user id makes this another account, not just a newer token of the same one.
        auto other = tokenAnswer("other-access");
        other["user"]["id"] = "99999999-2222-4333-8444-555555555555";
        http->enqueue(Answer::json(200, other));
        await(client()->auth().signInWithPassword("c@d.test", "secret"));
      },
      [this] {  // a sign-out
        http->enqueue(Answer::empty(204));
        auto signedOut = client()->auth().signOut();
        loop.runUntilIdle();
        ASSERT_TRUE(signedOut.isDone());
      },
  };
  // Signed in once for both rounds: the second starts with the session that the first round's
  // sign-in left behind.
  signIn("old");
  for (const auto& switchSession : switches) {
    http->clearLog();
    // Holds back the answer to the next request, so the session can change while the call is under
    // way. The 401 is then given for a token that belongs to the earlier session.
    http->deferNext();
    auto call = proxy().post("/v2/x", json::object());
    loop.runUntilIdle();
    switchSession();
    http->pendingExchange()->respond(Answer::json(401, {{"error", "jwt expired"}}));
    auto result = await(call);
    EXPECT_EQ(result.statusCode(), 401);
    EXPECT_EQ(countTo("/functions/v1/api-proxy"), 1);
    // Counted by grant type, since the password sign-in of the first round also goes to the token
    // endpoint.
    EXPECT_EQ(countTo("grant_type=refresh_token"), 0);
  }
}

// Both calls get their 401, then one refresh serves them and each is repeated: four proxy requests
// and one token request. The calls come from two ApiProxyClient objects over one Supabase client,
// so the sharing cannot depend on using the same proxy object.
TEST_F(ApiProxyClientTest, ConcurrentCallsShareOneRefresh) {
  signIn("old");
  http->enqueue(Answer::json(401, {{"error", "expired"}}));
  http->enqueue(Answer::json(401, {{"error", "expired"}}));
  http->enqueue(Answer::json(200, tokenAnswer("new")));
  http->enqueue(Answer::json(200, {{"n", 1}}));
  http->enqueue(Answer::json(200, {{"n", 2}}));
  auto a = proxy().post("/v2/a", json::object());
  auto b = ApiProxyClient(client(), "Other").post("/v2/b", json::object());
  loop.runUntilIdle();
  EXPECT_TRUE(a.get().ok());
  EXPECT_TRUE(b.get().ok());
  EXPECT_EQ(countTo("/auth/v1/token"), 1);
  EXPECT_EQ(countTo("/functions/v1/api-proxy"), 4);
  ASSERT_TRUE(client()->auth().currentSession());
  EXPECT_EQ(client()->auth().currentSession()->accessToken, "new");
}

// Two requests are the call and the refused refresh; without a new token there is no retry, and
// the caller gets the first 401.
TEST_F(ApiProxyClientTest, ARefusedRefreshKeepsThe401AndEndsTheSession) {
  signIn("old");
  http->enqueue(Answer::json(401, {{"error", "expired"}}));
  http->enqueue(Answer::json(400, {{"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token: Refresh Token Not Found"}}));
  auto result = await(proxy().post("/v2/x", json::object()));
  EXPECT_EQ(result.statusCode(), 401);
  EXPECT_EQ(http->requests().size(), 2u);
  EXPECT_FALSE(client()->auth().currentSession());
}

// The negative offset makes the session already expired. The token answer must be queued first,
// because the client asks for it before the call; the call then carries "fresh" and needs no 401
// to get there.
TEST_F(ApiProxyClientTest, AnExpiredSessionIsRefreshedBeforeTheCall) {
  signIn("old", -10);
  http->enqueue(Answer::json(200, tokenAnswer("fresh")));
  http->enqueue(Answer::json(200, json::object()));
  auto result = await(proxy().get("/v2/x"));
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer fresh");
}

// Three near misses follow the full match: another status, a success with the same status and
// body, and a body that is the bare code as a string.
TEST(ApiProxyResult, IsRefusalNeedsStatusAndErrorCodeInAnObject) {
  auto full = ApiProxyResult::failure("x", 409, json{{"error", "coach_conversation_full"}});
  EXPECT_TRUE(full.isRefusal(409, "coach_conversation_full"));
  EXPECT_FALSE(full.isRefusal(404, "coach_conversation_full"));
  EXPECT_FALSE(ApiProxyResult::success(json{{"error", "coach_conversation_full"}}, 409)
                   .isRefusal(409, "coach_conversation_full"));
  EXPECT_FALSE(ApiProxyResult::failure("x", 409, json("coach_conversation_full")).isRefusal(409, "coach_conversation_full"));
}

// An id is kept within its own path segment: "a/b?c" becomes "a%2Fb%3Fc". Left as they are, the
// slash would add a segment and the question mark would start a query.
TEST(ApiProxyRoutes, EncodeTheIdAsOneComponent) {
  EXPECT_EQ(ApiProxyRoutes::coachConversation("ab-1"), "/v2/coach/conversations/ab-1");
  EXPECT_EQ(ApiProxyRoutes::coachConversationMessages("a/b?c"), "/v2/coach/conversations/a%2Fb%3Fc/messages");
}

}  // namespace
}  // namespace quorvel
