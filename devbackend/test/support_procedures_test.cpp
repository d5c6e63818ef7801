// Feature votes (one per user, never below zero) and the row rules of the
// support tables.
#include <gtest/gtest.h>

#include "devbackend/test/test_server.hpp"

namespace devbackend::testing {
namespace {

using Json = nlohmann::json;

class FeatureVotesTest : public ::testing::Test {
 protected:
  // Passed to the server as its setup step, so the rows exist before the first request. The titles
  // differ on purpose: one is a plain string, the other an object keyed by language. The ASSERT
  // macros return from the function on failure, which is why it returns void.
  static void seedFeatures(Backend& backend) {
    auto& store = backend.store();
    const TableDef& features = *store.schema().table("features_votes");
    for (const Json& row : {Json{{"id", 1}, {"title", "Dark mode"}, {"votes_count", 12}},
                            Json{{"id", 2}, {"title", {{"fr", "Minuteur"}}}, {"votes_count", 0}}}) {
      auto values = store.convert(features, row);
      ASSERT_TRUE(values);
      ASSERT_TRUE(store.insert(features, *values));
    }
  }

  // Takes JSON for both arguments so that tests can also send a string, null or a fraction.
  Reply vote(const Session& who, const Json& featureId, const Json& delta) {
    return server.rest("POST", "rpc/adjust_feature_votes_count", {{"p_feature_id", featureId}, {"p_delta", delta}},
                       who);
  }
  // For votes that must succeed: the body of the reply is the bare new count, which compares
  // directly with an int.
  Json count(const Session& who, int featureId, int delta) {
    auto reply = vote(who, featureId, delta);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }

  // Starts before the sign-ups below, which already send requests to it.
  TestServer server{seedFeatures};
  Session alice = server.signUpAnonymously();
  Session bob = server.signUpAnonymously();
};

// The steps share one server and build on each other, so their order matters. Feature 1 starts at
// 12, rises to 14 with one ballot from each user, and is back at 12 once both are withdrawn.
// Feature 2 goes from 0 to 1 and back.
TEST_F(FeatureVotesTest, EachUserCountsOnceAndTheCountNeverGoesBelowZero) {
  // Each step: who, feature, delta, the count answered.
  struct Step {
    const Session* who;
    int feature;
    int delta;
    int expected;
  };
  const Step steps[] = {
      {&alice, 1, 1, 13},  {&alice, 1, 1, 13},   // a second vote is not counted
      {&alice, 1, 5, 13},                        // clamped to +1, still one ballot
      {&bob, 1, 1, 14},    {&alice, 1, 0, 14},   // 0 only reads
      {&alice, 1, -1, 13}, {&alice, 1, -1, 13},  // only one's own vote can go
      {&bob, 1, -9, 12},                         // clamped to -1
      {&bob, 2, -1, 0},                          // nothing to withdraw at 0
      {&bob, 2, 1, 1},     {&bob, 2, -1, 0},    {&bob, 2, -1, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.feature << " " << step.delta);
    EXPECT_EQ(count(*step.who, step.feature, step.delta), step.expected);
  }
  // Reads the table itself: each vote was withdrawn, so both counts must equal the seeded ones.
  auto rows = server.rest("GET", "features_votes?select=id,votes_count&order=id", nullptr, alice);
  EXPECT_EQ(rows.json(), Json::parse(R"([{"id":1,"votes_count":12},{"id":2,"votes_count":0}])"));
}

TEST_F(FeatureVotesTest, RefusesStrangersBadArgumentsAndDirectWrites) {
  EXPECT_EQ(vote(alice, 99, 1).status, 404);
  EXPECT_EQ(vote(alice, "one", 1).status, 400);
  EXPECT_EQ(vote(alice, 1, nullptr).status, 400);
  // A fraction is refused, not rounded to a whole vote.
  EXPECT_EQ(vote(alice, 1, 0.5).status, 400);
  // Sent without a bearer token: the anonymous key alone may not vote.
  EXPECT_EQ(
      server.request("POST", "/rest/v1/rpc/adjust_feature_votes_count", R"({"p_feature_id":1,"p_delta":1})").status,
      401);

  // Counts and ballots move only through the procedure.
  EXPECT_EQ(server.rest("PATCH", "features_votes?id=eq.1", {{"votes_count", 1000}}, alice).status, 403);
  EXPECT_EQ(server.rest("POST", "features_votes_voters", {{"feature_id", 2}, {"user_id", alice.userId}}, alice).status,
            403);
  // A vote through the procedure leaves a ballot row, which the direct insert above could not
  // create. Bob gets an empty list instead of an error, and alice sees her own row.
  count(alice, 2, 1);
  EXPECT_EQ(server.rest("GET", "features_votes_voters", nullptr, bob).json(), Json::array());
  EXPECT_EQ(server.rest("GET", "features_votes_voters?select=feature_id", nullptr, alice).json(),
            Json::parse(R"([{"feature_id":2}])"));
}

TEST_F(FeatureVotesTest, FeedbackAndBugReportsAreWrittenOnlyAsOneself) {
  for (const char* table : {"feedbacks", "bug_reports"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(server.rest("POST", table, {{"content", "hi"}, {"created_by", alice.userId}}, alice).status, 201);
    // The row names alice as its creator but carries bob's token, so the two do not match.
    EXPECT_EQ(server.rest("POST", table, {{"content", "forged"}, {"created_by", alice.userId}}, bob).status, 403);
    EXPECT_EQ(server.rest("GET", table, nullptr, bob).json(), Json::array());
    // Finding only "hi" also shows that the forged row was not stored in alice's name.
    EXPECT_EQ(server.rest("GET", std::string(table) + "?select=content", nullptr, alice).json(),
              Json::parse(R"([{"content":"hi"}])"));
  }
}

}  // namespace
}  // namespace devbackend::testing
