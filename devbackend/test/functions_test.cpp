/*
 * Drives the backend's function endpoints over HTTP against a test server and checks status codes,
 * reply bodies and the rows left behind. The fixture gives alice one folder and one sheet with a
 * single quiz, while bob is a signed-in user who owns none of it. Calls go out with one user's
 * token, and REST reads then show what was written or what that user may see. Steps within a test
 * build on each other, such as a clock moved forward or a sheet turned public, so their order
 * matters.
 */
#include <functional>
#include <string_view>
#include <tuple>

#include <gtest/gtest.h>

#include "devbackend/test/test_server.hpp"

namespace devbackend::testing {
namespace {

using Json = nlohmann::json;

// Members are initialised in declaration order and lean on those above: the server must exist
// before the sign-ups, the folder needs alice's session and the sheet needs the folder's id.
// Moving one up would read a member that is not built yet.
class FunctionsTest : public ::testing::Test {
 protected:
  TestServer server;
  Session alice = server.signUpAnonymously();
  Session bob = server.signUpAnonymously();
  // The Prefer header asks for the written row back. REST answers with an array, so [0] picks the
  // one inserted row.
  Json folder = server.rest("POST", "review_sheet_folders", {{"name", "F"}}, alice, {"Prefer: return=representation"}).json()[0];
  // The quiz starts at creation_status 3, so a regeneration that sets it to 2 can be seen.
  Json sheet = server.rest("POST", "review_sheets",
                           {{"folder_id", folder["id"]}, {"name", "Cells"}, {"content", "## One\ntext"},
                            {"quizzes", Json::parse(R"([{"id":"q1","type":1,"items":[],"items_count":3,"creation_status":3}])")}},
                           alice, {"Prefer: return=representation"})
                   .json()[0];

  // Wraps the inner path and method in an envelope that is itself sent as a POST, so an inner
  // DELETE still travels as POST. A null body leaves proxy_body out instead of sending null.
  Reply proxy(const Session& who, const std::string& method, const std::string& path, const Json& body = nullptr) {
    Json envelope{{"proxy_path", path}, {"proxy_method", method}};
    if (!body.is_null()) envelope["proxy_body"] = body;
    return server.request("POST", "/functions/v1/api-proxy", envelope.dump(), who.accessToken);
  }
};

// The same podcast request is sent three times: accepted, refused with 409 straight after, and
// accepted again once the clock has moved.
TEST_F(FunctionsTest, GenerationRequestsAreRecordedAndEarlyRelaunchesRefused) {
  auto accepted = proxy(alice, "POST", "/v2/events/generate-podcast", {{"sheet_id", sheet["id"]}});
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(accepted.json()["success"], true);
  auto podcast = server.rest("GET", "podcasts?sheet_id=eq." + sheet["id"].dump(), nullptr, alice).json();
  // Asserted before podcast[0] is read, because indexing past the end of a non-const Json array
  // adds a null element instead of failing.
  ASSERT_EQ(podcast.size(), 1u);
  EXPECT_EQ(podcast[0]["creation_status"], 2);
  // Bob gets an empty array and not an error: rows of other users are filtered out of the read.
  EXPECT_EQ(server.rest("GET", "podcasts", nullptr, bob).json(), Json::array());
  // Selecting two columns leaves out generated values, so the whole array can be compared at once.
  auto requests = server.rest("GET", "generation_requests?select=kind,sheet_id", nullptr, alice).json();
  EXPECT_EQ(requests, Json::parse("[{\"kind\":\"generate-podcast\",\"sheet_id\":" + sheet["id"].dump() + "}]"));

  auto early = proxy(alice, "POST", "/v2/events/generate-podcast", {{"sheet_id", sheet["id"]}});
  EXPECT_EQ(early.status, 409);
  EXPECT_EQ(early.json()["error"], "generation_in_progress");
  EXPECT_TRUE(early.json()["suspect_at"].is_string());
  // Moves the server's own clock, so nothing waits. Eleven minutes must be past the period in
  // which a relaunch is refused.
  server.clock().advance(std::chrono::minutes{11});
  EXPECT_EQ(proxy(alice, "POST", "/v2/events/generate-podcast", {{"sheet_id", sheet["id"]}}).status, 200);

  // A quiz lives inside the sheet's quizzes column, so the effect is read from the sheet row: q1
  // goes from 3 to 2 and gets a time under status_generation_times.
  auto quiz = proxy(alice, "POST", "/v2/events/regenerate-quiz", {{"sheet_id", sheet["id"]}, {"quiz_id", "q1"}});
  ASSERT_EQ(quiz.status, 200) << quiz.body;
  auto row = server.rest("GET", "review_sheets?id=eq." + sheet["id"].dump(), nullptr, alice).json()[0];
  EXPECT_EQ(row["quizzes"][0]["creation_status"], 2);
  EXPECT_TRUE(row["status_generation_times"]["quizzes"]["q1"]["suspect_at"].is_string());

  // An unknown quiz and a sheet of another user both answer 404, so bob does not learn that
  // alice's sheet exists.
  EXPECT_EQ(proxy(alice, "POST", "/v2/events/regenerate-quiz", {{"sheet_id", sheet["id"]}, {"quiz_id", "nope"}}).status, 404);
  EXPECT_EQ(proxy(bob, "POST", "/v2/events/regenerate-content", {{"sheet_id", sheet["id"]}}).status, 404);
  EXPECT_EQ(proxy(alice, "DELETE", "/v2/sheets/" + sheet["id"].dump() + "/podcast").status, 200);
  EXPECT_EQ(server.rest("GET", "podcasts", nullptr, alice).json(), Json::array());
}

TEST_F(FunctionsTest, UnknownFunctionsRoutesAndCallersAreRefused) {
  auto unknownRoute = proxy(alice, "GET", "/v2/nowhere");
  EXPECT_EQ(unknownRoute.status, 404);
  // The two kinds of 404 differ in shape: an unknown inner route reports not_found under "error",
  // an unknown function reports NOT_FOUND under "code".
  EXPECT_EQ(unknownRoute.json()["error"], "not_found");
  EXPECT_EQ(proxy(alice, "GET", "/v2/events/generate-podcast").status, 405);
  // Built by hand because proxy() puts a path in each envelope and cannot send text that is not
  // JSON.
  EXPECT_EQ(server.request("POST", "/functions/v1/api-proxy", R"({"proxy_method":"GET"})", alice.accessToken).status, 400);
  auto unknown = server.request("POST", "/functions/v1/no-such-function", "{}", alice.accessToken);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json()["code"], "NOT_FOUND");
  // The envelope is complete here; what brings the 401 is the access token left out of the call.
  EXPECT_EQ(server.request("POST", "/functions/v1/api-proxy", R"({"proxy_path":"/v2/x","proxy_method":"GET"})").status, 401);
  EXPECT_EQ(server.request("POST", "/functions/v1/api-proxy", "{not json", alice.accessToken).status, 400);
}

// One request meets three answers as one thing changes at a time: 403 while user_id names alice
// under bob's token, 404 once it names bob but the sheet is private, 200 after alice makes the
// sheet public.
TEST_F(FunctionsTest, SheetCopyTakesTheCallerFromTheToken) {
  auto bobFolder = server.rest("POST", "review_sheet_folders", {{"name", "B"}}, bob, {"Prefer: return=representation"}).json()[0];
  Json request{{"sheet_id", sheet["id"]}, {"folder_id", bobFolder["id"]}, {"user_id", alice.userId}};
  EXPECT_EQ(server.request("POST", "/functions/v1/create-sheet-from-other", request.dump(), bob.accessToken).status, 403);
  request["user_id"] = bob.userId;
  EXPECT_EQ(server.request("POST", "/functions/v1/create-sheet-from-other", request.dump(), bob.accessToken).status, 404);
  server.rest("PATCH", "review_sheets?id=eq." + sheet["id"].dump(), {{"is_public", true}}, alice);
  auto copied = server.request("POST", "/functions/v1/create-sheet-from-other", request.dump(), bob.accessToken);
  ASSERT_EQ(copied.status, 200) << copied.body;
  // The copy belongs to bob and does not inherit the flag: the source is public by now, yet the
  // copy starts private.
  EXPECT_EQ(copied.json()["created_by"], bob.userId);
  EXPECT_EQ(copied.json()["content"], "## One\ntext");
  EXPECT_EQ(copied.json()["is_public"], false);

  // Bob may read this because the sheet is still public from the PATCH above.
  auto infos = server.request("POST", "/functions/v1/get-sheet-share-infos", Json{{"sheet_id", sheet["id"]}}.dump(),
                              bob.accessToken);
  EXPECT_EQ(infos.json()["sheet_name"], "Cells");
  auto memo = server.request("POST", "/functions/v1/create-memo-cards", Json{{"sheet_id", sheet["id"]}}.dump(), alice.accessToken);
  EXPECT_EQ(memo.json()["success"], true);
}

TEST_F(FunctionsTest, ShareInfosOnlyForTheOwnerOrASharedSheet) {
  // The id is taken as Json so that both a stored id and a computed integer can be passed.
  const auto infos = [&](const Session& who, const Json& id) {
    return server.request("POST", "/functions/v1/get-sheet-share-infos", Json{{"sheet_id", id}}.dump(), who.accessToken);
  };
  // The author_name expected below comes from this profile's first_name.
  server.rest("POST", "user_profiles", {{"first_name", "Alice"}, {"gender", 2}}, alice);
  auto own = infos(alice, sheet["id"]);
  ASSERT_EQ(own.status, 200) << own.body;
  EXPECT_EQ(own.json(), Json::parse(R"({"sheet_name":"Cells","author_name":"Alice"})"));

  // A private sheet of someone else answers exactly like an id that does not exist.
  const auto absent = infos(bob, sheet["id"].get<std::int64_t>() + 1000);
  const auto hidden = infos(bob, sheet["id"]);
  EXPECT_EQ(hidden.status, 404);
  // Comparing with the answer for an absent id, not with fixed text, keeps the two equal even if
  // the wording changes.
  EXPECT_EQ(hidden.status, absent.status);
  EXPECT_EQ(hidden.body, absent.body);

  server.rest("PATCH", "review_sheets?id=eq." + sheet["id"].dump(), {{"is_public", true}}, alice);
  EXPECT_EQ(infos(bob, sheet["id"]).json()["sheet_name"], "Cells");
  // A deleted sheet closes again although is_public is still true.
  server.rest("PATCH", "review_sheets?id=eq." + sheet["id"].dump(), {{"deleted_at", "2025-01-06T10:00:00"}}, alice);
  EXPECT_EQ(infos(bob, sheet["id"]).status, 404);
}

// Bob opens share links to a new owner's sheets (one made before, one after what the
// case does); a sheet that is not shared must answer exactly like an unknown id.
TEST_F(FunctionsTest, ShareLinksOpenOnlyWhileTheOwnerSharesWithTheCommunity) {
  const std::vector<std::string> representation{"Prefer: return=representation"};
  const auto bobFolder = server.rest("POST", "review_sheet_folders", {{"name", "B"}}, bob, representation).json()[0];
  const auto call = [&](const char* function, std::int64_t sheetId) {
    Json body{{"sheet_id", sheetId}};
    // The string_view makes this a comparison of text; comparing the const char pointers would
    // compare addresses. The copy alone needs a target folder, and it is one of bob's.
    if (std::string_view{function} == "create-sheet-from-other") body["folder_id"] = bobFolder["id"];
    return server.request("POST", std::string{"/functions/v1/"} + function, body.dump(), bob.accessToken);
  };
  const auto profile = [&](const Session& who, bool share) {
    server.rest("POST", "user_profiles", {{"first_name", "Ann"}, {"gender", 2}, {"share_sheets_with_community", share}}, who);
  };
  // Changes the flag on an existing profile, while profile() sets it in the inserted row. The
  // cases need both ways, as either one can open the sheets.
  const auto consent = [&](const Session& who, bool share) {
    server.rest("PATCH", "user_profiles?uuid=eq." + who.userId, {{"share_sheets_with_community", share}}, who);
  };
  using Steps = std::function<void(const Session& owner, std::int64_t sheetId)>;
  // The steps run between the creation of two sheets, and shared says whether both must then be
  // open.
  const struct {
    const char* name;
    Steps steps;
    bool shared;
  } cases[] = {
      {"no profile", [](const Session&, std::int64_t) {}, false},
      {"never accepted", [&](const Session& owner, std::int64_t) { profile(owner, false); }, false},
      {"accepted", [&](const Session& owner, std::int64_t) {
         // Starting from false makes the PATCH a real change from false to true.
         profile(owner, false);
         consent(owner, true);
       }, true},
      {"created the profile accepting", [&](const Session& owner, std::int64_t) { profile(owner, true); }, true},
      {"accepted, then withdrew",
       [&](const Session& owner, std::int64_t) {
         profile(owner, false);
         consent(owner, true);
         consent(owner, false);
       },
       false},
      {"someone else accepts for the owner",
       [&](const Session& owner, std::int64_t sheetId) {
         // Bob tries to patch the owner's profile, to insert one carrying the owner's uuid, and to
         // patch the sheet itself. The replies are not checked; the sheets staying closed is the
         // proof.
         profile(owner, false);
         server.rest("PATCH", "user_profiles?uuid=eq." + owner.userId, {{"share_sheets_with_community", true}}, bob);
         server.rest("POST", "user_profiles",
                     {{"first_name", "Bob"}, {"gender", 1}, {"uuid", owner.userId}, {"share_sheets_with_community", true}}, bob);
         server.rest("PATCH", "review_sheets?id=eq." + std::to_string(sheetId), {{"is_public", true}}, bob);
       },
       false},
  };
  // The refusal for an absent id is recorded once as the yardstick for closed sheets. It relies on
  // generated ids staying below a million.
  const auto unknownInfos = call("get-sheet-share-infos", 1'000'000);
  const auto unknownCopy = call("create-sheet-from-other", 1'000'000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server is shared by the whole loop, so a new owner keeps one case's consent out of the
    // next.
    const Session owner = server.signUpAnonymously();
    const auto folderId = server.rest("POST", "review_sheet_folders", {{"name", "F"}}, owner, representation).json()[0]["id"];
    const auto newSheet = [&] {
      return server.rest("POST", "review_sheets", {{"folder_id", folderId}, {"name", "Cells"}}, owner, representation)
          .json()[0]["id"]
          .get<std::int64_t>();
    };
    // This sheet shows whether consent reaches sheets that already exist; the one made after the
    // steps shows whether new sheets pick it up.
    const auto before = newSheet();
    c.steps(owner, before);
    const auto after = newSheet();
    for (const auto id : {before, after}) {
      const auto infos = call("get-sheet-share-infos", id);
      const auto copy = call("create-sheet-from-other", id);
      if (c.shared) {
        EXPECT_EQ(infos.json(), Json::parse(R"({"sheet_name":"Cells","author_name":"Ann"})")) << infos.body;
        EXPECT_EQ(copy.status, 200) << copy.body;
      } else {
        // std::tie compares status and body as a pair, so a difference in either fails.
        EXPECT_EQ(std::tie(infos.status, infos.body), std::tie(unknownInfos.status, unknownInfos.body));
        EXPECT_EQ(std::tie(copy.status, copy.body), std::tie(unknownCopy.status, unknownCopy.body));
      }
    }
    // The owner's app reads the flags back when it next loads the sheets.
    const Json flag{{"is_public", c.shared}};
    // Both sheets must carry the same flag, so the order in which the rows come back does not
    // matter.
    EXPECT_EQ(server.rest("GET", "review_sheets?select=is_public&created_by=eq." + owner.userId, nullptr, owner).json(),
              Json::array({flag, flag}));
  }
}

}  // namespace
}  // namespace devbackend::testing
