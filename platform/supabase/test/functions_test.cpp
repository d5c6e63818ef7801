/*
 * Calls FunctionsClient against a scripted HTTP client and checks both directions: how a body's
 * type decides the request's Content-Type, and how the answer's Content-Type decides which form
 * the data takes. Plain calls are read whole, while streamed calls hand over an event stream piece
 * by piece as it arrives. Answers are queued first and taken in order, and the loop must run
 * before a result or a stream's chunks can be looked at.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/supabase/functions_client.hpp"
#include "platform/supabase/functions_exception.hpp"
#include "platform/supabase/test/test_support.hpp"

namespace platform::supabase {
namespace {

using Answer = platform::testing::FakeHttpClient::Answer;
using nlohmann::json;
using testing::errorOf;

struct FunctionsTest : testing::ServiceTest {
  // Built from the base fixture's context, which exists by then because a base class is
  // constructed before the members.
  FunctionsClient functions{context};

  // Everything a streamed answer's body gives, concatenated.
  std::string drain(const FunctionResponse& response) {
    std::string out;
    bool done = false;
    // The subscription is held in `sub` while the loop runs, and its callbacks write to locals of
    // this function. Checking `done` catches a stream that stops without signalling its end.
    auto sub = response.stream()->listen([&](const std::string& c) { out += c; }, nullptr, [&] { done = true; });
    loop.runUntilIdle();
    EXPECT_TRUE(done);
    return out;
  }
};

// Sets a user token first, so the bearer is that token while `apikey` remains the anonymous key.
TEST_F(FunctionsTest, InvokePostsJsonWithTheClientsHeadersAndDecodesJson) {
  tokens->token = "user-jwt";
  http->enqueue(Answer::json(200, {{"sheet_name", "Maths"}}));
  auto r = await(functions.invoke("get-sheet-share-infos", {.body = json{{"sheet_id", 12}}}));
  const auto& request = http->lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://project.test/functions/v1/get-sheet-share-infos");
  EXPECT_EQ(request.headers.get("Content-Type"), "application/json");
  EXPECT_EQ(request.headers.get("Authorization"), "Bearer user-jwt");
  EXPECT_EQ(request.headers.get("apikey"), "anon-key");
  EXPECT_EQ(request.body, R"({"sheet_id":12})");
  ASSERT_NE(r.json(), nullptr);
  EXPECT_EQ((*r.json())["sheet_name"], "Maths");
}

// Four answers are queued at once and taken in order by the calls "a" to "d": text, bytes,
// nothing, and JSON null.
TEST_F(FunctionsTest, AnswersAreDecodedByTheirContentType) {
  http->enqueue(Answer::text(200, "plain", "text/plain; charset=utf-8"));
  http->enqueue(Answer::text(200, std::string("\x01\x02", 2), "application/octet-stream"));
  http->enqueue(Answer::empty(204));
  http->enqueue(Answer::json(200, json(nullptr)));
  // A header given by the caller replaces the client's own bearer, and without a body no
  // Content-Type is sent.
  EXPECT_EQ(*await(functions.invoke("a", {.headers = {{"Authorization", "Bearer override"}}, .method = "GET"})).text(),
            "plain");
  EXPECT_EQ(http->lastRequest().method, "GET");
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer override");
  EXPECT_FALSE(http->lastRequest().headers.contains("Content-Type"));
  EXPECT_EQ(*await(functions.invoke("b", {.body = Bytes{1, 2}})).bytes(), (Bytes{1, 2}));
  EXPECT_EQ(http->lastRequest().headers.get("Content-Type"), "application/octet-stream");
  // A 204 gives the empty alternative, which callers can tell from the JSON null of the last call.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(await(functions.invoke("c", {.body = std::string("hi")})).data));
  EXPECT_EQ(http->lastRequest().headers.get("Content-Type"), "text/plain");
  // A JSON null is a JSON answer, not an empty one.
  auto nullAnswer = await(functions.invoke("d"));
  ASSERT_NE(nullAnswer.json(), nullptr);
  EXPECT_TRUE(nullAnswer.json()->is_null());
}

// The details keep the body's form: a JSON answer is decoded, and plain text becomes a JSON
// string, so "boom" compares equal to json("boom").
TEST_F(FunctionsTest, AnErrorStatusRaisesAFunctionExceptionWithDecodedDetailsAndReason) {
  http->enqueue(Answer::json(429, {{"error", "rate_limited"}}));
  http->enqueue(Answer::text(500, "boom"));
  auto f1 = functions.invoke("api-proxy");
  auto f2 = functions.invoke("api-proxy");
  loop.runUntilIdle();
  auto e1 = errorOf<FunctionException>(f1);
  ASSERT_TRUE(e1);
  EXPECT_EQ(e1->status(), 429);
  EXPECT_EQ(e1->details(), json({{"error", "rate_limited"}}));
  EXPECT_EQ(e1->reasonPhrase(), "Too Many Requests");
  auto e2 = errorOf<FunctionException>(f2);
  ASSERT_TRUE(e2);
  EXPECT_EQ(e2->details(), json("boom"));
  EXPECT_EQ(e2->reasonPhrase(), "Internal Server Error");
}

TEST_F(FunctionsTest, AStreamedBodySplitAtEveryByteBoundaryArrivesWhole) {
  // The "é" takes two bytes in UTF-8, so one of the cuts falls inside a character, and others fall
  // inside the blank lines between events.
  const std::string body = "data: {\"type\":\"text-delta\",\"delta\":\"Bonjour é\"}\n\ndata: [DONE]\n\n";
  const HttpHeaders headers{{"Content-Type", "text/event-stream"}};
  std::vector<std::vector<std::string>> splits;
  for (std::size_t at = 0; at <= body.size(); ++at) splits.push_back(platform::testing::splitAt(body, {at}));
  std::vector<std::size_t> everyByte;
  // Cuts from 1 to size - 1, so that a body of n bytes is sent as n chunks of one byte.
  for (std::size_t at = 1; at < body.size(); ++at) everyByte.push_back(at);
  splits.push_back(platform::testing::splitAt(body, everyByte));
  for (const auto& chunks : splits) {
    http->enqueue(Answer::chunked(200, headers, chunks));
    auto r = await(functions.invokeStreamed("api-proxy", {.body = json{{"proxy_path", "/v2/coach/answer-question"}}}));
    ASSERT_NE(r.stream(), nullptr);
    EXPECT_EQ(drain(r), body) << chunks.size() << " chunks";
  }
}

// The call completes once the head is in, while the body is still open. Cancelling the
// subscription must reach the HTTP exchange, and a chunk pushed afterwards must not be delivered.
TEST_F(FunctionsTest, CancellingAStreamedBodyStopsTheTransfer) {
  http->deferNext();
  auto f = functions.invokeStreamed("api-proxy");
  loop.runUntilIdle();
  auto exchange = http->pendingExchange();
  ASSERT_NE(exchange, nullptr);
  exchange->respondHead(200, {{"Content-Type", "text/event-stream; charset=utf-8"}});
  auto r = await(f);
  std::vector<std::string> seen;
  auto sub = r.stream()->listen([&](const std::string& c) { seen.push_back(c); });
  exchange->push("data: 1\n\n");
  loop.runUntilIdle();
  sub.cancel();
  EXPECT_TRUE(exchange->isCancelled());
  exchange->push("data: 2\n\n");
  loop.runUntilIdle();
  EXPECT_THAT(seen, ::testing::ElementsAre("data: 1\n\n"));
}

// Asking for a stream does not force one: a JSON answer is put together from its chunks and
// decoded, and an error status raises the exception with the whole body decoded.
TEST_F(FunctionsTest, AStreamedCallAnsweredWithJsonOrAnErrorIsReadWhole) {
  http->enqueue(Answer::chunked(200, {{"Content-Type", "application/json"}}, {"{\"ok\"", ":true}"}));
  auto ok = await(functions.invokeStreamed("api-proxy"));
  ASSERT_NE(ok.json(), nullptr);
  EXPECT_EQ(*ok.json(), json({{"ok", true}}));

  http->enqueue(Answer::chunked(500, {{"Content-Type", "application/json"}}, {"{\"error\":", "\"down\"}"}));
  auto failed = functions.invokeStreamed("api-proxy");
  loop.runUntilIdle();
  auto e = errorOf<FunctionException>(failed);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->status(), 500);
  EXPECT_EQ(e->details(), json({{"error", "down"}}));
}

}  // namespace
}  // namespace platform::supabase
