/*
 * Exercises the REST endpoints end to end against a seeded backend, as two anonymous users and as
 * a caller without a session. A typical test creates rows through the folder helper, then reads,
 * changes or probes them through further requests and compares status, error code and JSON body.
 * The seed supplies reference rows that clients are not allowed to write themselves. Since the
 * fixture is built anew for each test, ids and row counts can be asserted exactly.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "devbackend/test/test_server.hpp"

namespace devbackend::testing {
namespace {

using Json = nlohmann::json;
// Asks for the written rows in the reply. Writes sent without it are checked by status or by a
// later read.
const std::vector<std::string> kRepresentation{"Prefer: return=representation"};

class RestTest : public ::testing::Test {
 protected:
  // Writes straight to the store, past the REST access rules, because reference tables such as
  // remote_configs refuse client writes. It is static so that it can be handed to the server's
  // constructor without a fixture object.
  static void seedReference(Backend& backend) {
    auto& store = backend.store();
    // The store takes converted column values, so each JSON row goes through convert first. A
    // failing ASSERT leaves only this lambda: the failure is recorded, but the remaining inserts
    // still run.
    const auto insert = [&](const char* table, const Json& row) {
      auto values = store.convert(*store.schema().table(table), row);
      ASSERT_TRUE(values);
      ASSERT_TRUE(store.insert(*store.schema().table(table), *values));
    };
    insert("remote_configs", {{"os", "ios"}, {"maintenance_config", Json::object()}, {"file_import_limits", Json::object()},
                              {"feature_flipping", Json::object()}});
    insert("creator_profiles", {{"id", 7}, {"display_name", "Ada"}});
    // Points at profile 7 through creator_id, the link that the embedding test follows.
    insert("creator_packs", {{"id", 3}, {"title", "Pack"}, {"creator_id", 7}, {"status", "published"},
                             {"visibility_countries", {"FR", "BE"}}, {"recommendation_order", 5}});
    // A decoy: its status and its country both fail the filters of the embedding test.
    insert("creator_packs", {{"id", 4}, {"title", "Draft"}, {"status", "draft"}, {"visibility_countries", {"US"}}});
    insert("review_sheet_packs", {{"id", 1}, {"btn_text", "Import"}, {"description", "d"}, {"name", "n"}, {"title", "t"},
                                  {"school_class", "terminale"}});
    // Differs from pack 1 in school_class, so that get_packs_with_subjects has something to leave
    // out.
    insert("review_sheet_packs", {{"id", 2}, {"btn_text", "Import"}, {"description", "d"}, {"name", "n"}, {"title", "t"},
                                  {"school_class", "seconde"}});
    insert("review_sheet_pack_subjects", {{"pack_id", 1}, {"name", "Maths"}, {"color", "#fff"}, {"icon_name", "calculator"}});
  }

  // The order of these members matters: they are initialized top to bottom, and both sign-ups need
  // a running server.
  TestServer server{seedReference};
  Session alice = server.signUpAnonymously();
  Session bob = server.signUpAnonymously();

  // Creates a folder as the given user and returns the stored row. The reply is an array even for
  // one row, hence at(0), which throws if the insert failed. EXPECT is used because ASSERT does
  // not compile in a function that returns a value.
  Json folder(const Session& owner, const std::string& name) {
    auto reply = server.rest("POST", "review_sheet_folders", {{"name", name}, {"color", "evian"}, {"icon_name", "folder"}},
                             owner, kRepresentation);
    EXPECT_EQ(reply.status, 201) << reply.body;
    return reply.json().at(0);
  }
};

TEST_F(RestTest, SelectInsertUpdateDeleteRoundTrip) {
  // Ids are handed out in creation order, so Math, History and Biology become 1, 2 and 3; the
  // expected listing below relies on that.
  const auto math = folder(alice, "Math");
  folder(alice, "History");
  folder(alice, "Biology");
  EXPECT_EQ(math["created_by"], alice.userId);
  EXPECT_TRUE(math["deleted_at"].is_null());

  // Descending by name gives Math, History, Biology. Offset 1 skips Math and limit 2 takes the
  // other two, so the range is 1-2 counted from zero, out of 3. The reply is 206 because it holds
  // only part of the counted rows.
  auto list = server.rest("GET", "review_sheet_folders?select=id,name&order=name.desc&limit=2&offset=1", nullptr, alice,
                          {"Prefer: count=exact"});
  ASSERT_EQ(list.status, 206) << list.body;
  EXPECT_EQ(list.json(), Json::parse(R"([{"id":2,"name":"History"},{"id":3,"name":"Biology"}])"));
  EXPECT_EQ(list.headers["content-range"], "1-2/3");

  // In a like pattern the star stands for any run of characters, so Bio* finds Biology. The or
  // group is combined with the deleted_at filter by AND, and History fails both branches of the
  // group.
  auto filtered = server.rest("GET", "review_sheet_folders?select=name&or=(name.eq.Math,name.like.Bio*)&deleted_at=is.null&order=id",
                              nullptr, alice);
  EXPECT_EQ(filtered.json(), Json::parse(R"([{"name":"Math"},{"name":"Biology"}])"));

  // The object media type makes the reply a bare object instead of an array with one element, so
  // the fields are read without at(0).
  auto updated = server.rest("PATCH", "review_sheet_folders?id=eq." + math["id"].dump(), {{"color", "pinky"}}, alice,
                             {"Prefer: return=representation", "Accept: application/vnd.pgrst.object+json"});
  ASSERT_EQ(updated.status, 200) << updated.body;
  EXPECT_EQ(updated.json()["color"], "pinky");
  // A column missing from the PATCH body keeps its value.
  EXPECT_EQ(updated.json()["name"], "Math");

  auto removed = server.rest("DELETE", "review_sheet_folders?name=in.(History,Biology)", nullptr, alice);
  EXPECT_EQ(removed.status, 204);
  // The object form needs exactly one row. Where a list request would return an empty array, zero
  // matches become a 406.
  auto single = server.rest("GET", "review_sheet_folders?name=eq.History", nullptr, alice,
                            {"Accept: application/vnd.pgrst.object+json"});
  EXPECT_EQ(single.status, 406);
  EXPECT_EQ(single.json()["code"], "PGRST116");
  EXPECT_EQ(single.json()["details"], "The result contains 0 rows");
}

TEST_F(RestTest, UsersCannotReachEachOthersRowsNorClaimAnIdentity) {
  const auto mine = folder(alice, "Private");
  const std::string byId = "review_sheet_folders?id=eq." + mine["id"].dump();

  // Another user's row behaves as if it did not exist: reads, updates and deletes match nothing
  // and return an empty array instead of an error. Only attempts to write an identity or a
  // protected column are answered with 403.
  EXPECT_EQ(server.rest("GET", byId, nullptr, bob).json(), Json::array());
  auto patch = server.rest("PATCH", byId, {{"name", "stolen"}}, bob, kRepresentation);
  EXPECT_EQ(patch.json(), Json::array());
  auto removed = server.rest("DELETE", byId, nullptr, bob, kRepresentation);
  EXPECT_EQ(removed.json(), Json::array());
  // The empty replies alone would not prove that nothing changed, so the owner reads the row back.
  EXPECT_EQ(server.rest("GET", byId, nullptr, alice).json().at(0)["name"], "Private");

  // Left out, created_by is filled in from the session, as the round-trip test shows; naming
  // someone else is refused.
  auto forged = server.rest("POST", "review_sheet_folders", {{"name", "x"}, {"created_by", alice.userId}}, bob);
  EXPECT_EQ(forged.status, 403);
  EXPECT_EQ(forged.json()["code"], "42501");
  // Alice may update this row, but the row as it would be afterwards belongs to bob, so ownership
  // must be checked on the new values as well as the old.
  auto giveAway = server.rest("PATCH", byId, {{"created_by", bob.userId}}, alice);
  EXPECT_EQ(giveAway.status, 403);
  // With merge-duplicates an insert whose id already exists turns into an update. It must not
  // become a way around the ownership rule, so a clash with alice's row is an error.
  auto upsertOver = server.rest("POST", "review_sheet_folders", {{"id", mine["id"]}, {"name", "x"}}, bob,
                                {"Prefer: resolution=merge-duplicates"});
  EXPECT_EQ(upsertOver.status, 403);
  auto escalate = server.rest("POST", "user_profiles", {{"first_name", "B"}, {"gender", 1}, {"is_admin", true}}, bob);
  EXPECT_EQ(escalate.status, 403);

  // The anonymous key alone reads reference tables only, and writes nothing.
  EXPECT_EQ(server.request("GET", "/rest/v1/review_sheet_folders").json(), Json::array());
  EXPECT_EQ(server.request("GET", "/rest/v1/remote_configs?os=eq.ios").json().size(), 1u);
  // The kind of refusal depends on the caller: 401 without a session, 403 for a signed-in user who
  // lacks the right.
  EXPECT_EQ(server.request("POST", "/rest/v1/remote_configs", R"({"os":"android"})").status, 401);
  EXPECT_EQ(server.rest("POST", "remote_configs", {{"os", "android"}}, alice).status, 403);
}

TEST_F(RestTest, HostileValuesAreStoredLiterallyAndBadFiltersRefused) {
  const std::string hostile = R"(Robert"); DROP TABLE review_sheets;-- 'quoted', "double", (paren) \ back)";
  const auto created = folder(alice, hostile);
  EXPECT_EQ(created["name"], hostile);

  std::string escaped;
  // Within a quoted list element only the quote and the backslash need a backslash in front;
  // commas and parentheses are covered by the quotes. Without this step the quote after Robert
  // would be read as a delimiter.
  for (char c : hostile) {
    if (c == '"' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  CURL* curl = curl_easy_init();
  // Percent-encoding is a second, separate layer that keeps spaces, semicolons and the like intact
  // in the URL. Length 0 makes curl measure the string itself, and the returned buffer must be
  // released with curl_free.
  char* encoded = curl_easy_escape(curl, ("in.(\"" + escaped + "\")").c_str(), 0);
  auto found = server.rest("GET", std::string{"review_sheet_folders?select=name&name="} + encoded, nullptr, alice);
  curl_free(encoded);
  curl_easy_cleanup(curl);
  ASSERT_EQ(found.status, 200) << found.body;
  EXPECT_EQ(found.json(), Json::array({{{"name", hostile}}}));

  // The code tells which check refused: 22P02 for a value that does not fit the column type,
  // PGRST100 for filter syntax, 42703 for a column the table does not have.
  EXPECT_EQ(server.rest("GET", "review_sheet_folders?id=eq.1%20OR%201=1", nullptr, alice).json()["code"], "22P02");
  EXPECT_EQ(server.rest("GET", "review_sheet_folders?id=between.1", nullptr, alice).json()["code"], "PGRST100");
  EXPECT_EQ(server.rest("GET", "review_sheet_folders?secret=eq.1", nullptr, alice).json()["code"], "42703");
  EXPECT_EQ(server.rest("GET", "review_sheet_folders?select=id,nope", nullptr, alice).status, 400);
  EXPECT_EQ(server.rest("GET", "no_such_table", nullptr, alice).status, 404);
  auto badType = server.rest("POST", "review_sheet_folders", {{"name", "x"}, {"id", "abc"}}, alice);
  EXPECT_EQ(badType.json()["code"], "22P02");
  // An unknown column in a request body has its own code, PGRST204, unlike the 42703 for one in a
  // filter.
  auto unknown = server.rest("POST", "review_sheet_folders", {{"name", "x"}, {"owner", "me"}}, alice);
  EXPECT_EQ(unknown.json()["code"], "PGRST204");
  // Only the folder created at the start is there, so the two refused inserts left no row behind.
  EXPECT_EQ(server.rest("GET", "review_sheet_folders?select=name", nullptr, alice).json().size(), 1u);
}

TEST_F(RestTest, ListFiltersMatchStoredNamesWithQuotesAndCommas) {
  for (const char* name : {"O'Brien", "a,b", "c\"d", ""}) folder(alice, name);
  CURL* curl = curl_easy_init();
  // Sends the filter percent-encoded and returns the whole reply, so that callers can check
  // refusals as well as rows. The curl handle is shared by all calls and must outlive the last of
  // them.
  const auto names = [&](const std::string& filter) {
    char* encoded = curl_easy_escape(curl, filter.c_str(), static_cast<int>(filter.size()));
    auto reply = server.rest("GET", std::string{"review_sheet_folders?select=name&order=name&name="} + encoded, nullptr, alice);
    curl_free(encoded);
    return reply;
  };
  EXPECT_EQ(names("in.(O'Brien,x)").json(), Json::parse(R"([{"name":"O'Brien"}])"));
  // The empty name is matched by the quoted empty element and sorts first; the comma and the quote
  // inside the other names do not split the list.
  EXPECT_EQ(names(R"(in.("a,b","c\"d",""))").json(), Json::parse(R"([{"name":""},{"name":"a,b"},{"name":"c\"d"}])"));
  auto unterminated = names(R"(in.("a,b))");
  EXPECT_EQ(unterminated.status, 400);
  EXPECT_EQ(unterminated.json()["code"], "PGRST100");
  EXPECT_TRUE(unterminated.json().contains("message"));
  EXPECT_EQ(names("in.(a,b").json()["code"], "PGRST100");
  curl_easy_cleanup(curl);
}

TEST_F(RestTest, SheetsKeepTheirJsonColumnsAndPublicSheetsAreShared) {
  const auto math = folder(alice, "Math");
  const Json quizzes = Json::parse(R"([{"id":"q1","type":1,"items":[],"items_count":5,"creation_status":2}])");
  auto created = server.rest("POST", "review_sheets",
                             {{"folder_id", math["id"]}, {"name", "Algebra"}, {"source", 4}, {"quizzes", quizzes},
                              {"creation_config", {{"target_lang", "fr"}, {"size", "medium"}}}, {"is_public", true}},
                             alice, {"Prefer: return=representation", "Accept: application/vnd.pgrst.object+json"});
  ASSERT_EQ(created.status, 201) << created.body;
  const auto sheet = created.json();
  // The JSON column comes back as structured JSON, not as a string holding JSON.
  EXPECT_EQ(sheet["quizzes"], quizzes);
  // This column and the three checked after it were not sent, so these are the values the backend
  // supplies for an insert.
  EXPECT_EQ(sheet["status"], Json::parse(R"({"content":1,"metadata":1,"training":1,"memo_cards":1})"));
  EXPECT_EQ(sheet["metadata"]["content_type"], "markdown");
  EXPECT_EQ(sheet["img_source_path"], Json::array());
  EXPECT_TRUE(sheet["community_saves_count"].is_null());

  const std::string byId = "review_sheets?id=eq." + sheet["id"].dump();
  // Being public makes the sheet readable by bob but not his: filtering on his own id still finds
  // nothing.
  EXPECT_EQ(server.rest("GET", byId, nullptr, bob).json().size(), 1u);
  EXPECT_EQ(server.rest("GET", "review_sheets?created_by=eq." + bob.userId, nullptr, bob).json(), Json::array());
  // Setting deleted_at withdraws the sheet from other users while the row stays readable for its
  // owner.
  server.rest("PATCH", byId, {{"deleted_at", "2025-01-06T10:00:00"}}, alice);
  EXPECT_EQ(server.rest("GET", byId, nullptr, bob).json(), Json::array());
  const auto stored = server.rest("GET", byId + "&select=deleted_at,folder:review_sheet_folders(name)", nullptr, alice).json();
  // A time sent without a zone is taken as UTC and returned with microseconds and an explicit
  // offset.
  EXPECT_EQ(stored.at(0)["deleted_at"], "2025-01-06T10:00:00.000000+00:00");
  // A sheet has one folder, reached through folder_id, so the embed is an object and not an array.
  EXPECT_EQ(stored.at(0)["folder"]["name"], "Math");
}

TEST_F(RestTest, EmbedsAndArrayContainment) {
  // Sent without a session. %7BFR%7D is {FR} percent-encoded, and cs keeps rows whose array
  // contains all listed elements: pack 3 has FR and BE and passes. Its creator_id 7 then yields
  // the embedded name Ada.
  auto packs = server.request(
      "GET", "/rest/v1/creator_packs?select=id,creator:creator_profiles(display_name)&status=eq.published"
             "&visibility_countries=cs.%7BFR%7D&order=recommendation_order.desc.nullslast&limit=1");
  ASSERT_EQ(packs.status, 200) << packs.body;
  EXPECT_EQ(packs.json(), Json::parse(R"([{"id":3,"creator":{"display_name":"Ada"}}])"));
}

TEST_F(RestTest, DataLayerProcedures) {
  ASSERT_EQ(server.rest("POST", "user_profiles", {{"first_name", "Alice"}, {"gender", 2}}, alice).status, 201);
  // 2025-01-08 is a Wednesday, so the week starts on Monday the 6th and the minutes land at index
  // 2. The second call adds to the first, 5 + 3 = 8.
  auto first = server.rest("POST", "rpc/add_time_spent_minutes", {{"p_day", "2025-01-08"}, {"p_minutes", 5}}, alice);
  ASSERT_EQ(first.status, 200) << first.body;
  auto second = server.rest("POST", "rpc/add_time_spent_minutes", {{"p_day", "2025-01-08"}, {"p_minutes", 3}}, alice);
  EXPECT_EQ(second.json(), Json::parse(R"({"week_start":"2025-01-06","minutes":[0,0,8,0,0,0,0]})"));
  // The 13th is the following Monday, so counting restarts with 1 at index 0 and the 8 is no
  // longer shown.
  auto nextWeek = server.rest("POST", "rpc/add_time_spent_minutes", {{"p_day", "2025-01-13"}, {"p_minutes", 1}}, alice);
  EXPECT_EQ(nextWeek.json()["minutes"], Json::parse("[1,0,0,0,0,0,0]"));
  EXPECT_EQ(server.rest("POST", "rpc/add_time_spent_minutes", {{"p_day", "2025-13-01"}, {"p_minutes", 1}}, alice).status, 400);
  // A missing argument is answered with 404, unlike the malformed date above, which gives 400.
  EXPECT_EQ(server.rest("POST", "rpc/add_time_spent_minutes", {{"p_day", "2025-01-13"}}, alice).status, 404);

  const auto math = folder(alice, "Math");
  server.rest("POST", "review_sheets", {{"folder_id", math["id"]}, {"name", "S"}}, alice);
  // Bob has to try first: once alice has deleted the folder, a 404 would say nothing about
  // ownership.
  EXPECT_EQ(server.rest("POST", "rpc/delete_folder", {{"p_folder_id", math["id"]}}, bob).status, 404);
  EXPECT_EQ(server.rest("POST", "rpc/delete_folder", {{"p_folder_id", math["id"]}}, alice).status, 200);
  // Deleting the folder takes the sheet inside it along; neither is listed among the undeleted
  // rows any more.
  EXPECT_EQ(server.rest("GET", "review_sheets?deleted_at=is.null", nullptr, alice).json(), Json::array());
  EXPECT_EQ(server.rest("GET", "review_sheet_folders?deleted_at=is.null", nullptr, alice).json(), Json::array());

  auto packs = server.rest("POST", "rpc/get_packs_with_subjects",
                           {{"class", "terminale"}, {"cursus", ""}, {"study_level", ""}}, alice);
  ASSERT_EQ(packs.json().size(), 1u) << packs.body;
  EXPECT_EQ(packs.json()[0]["subjects"][0]["icon_name"], "calculator");
  // No import section was seeded for this pack, yet the field must be an array and not null.
  EXPECT_TRUE(packs.json()[0]["import_sections"].is_array());

  server.request("POST", "/auth/v1/signup", R"({"email":"known@example.com","password":"secret-123"})");
  EXPECT_EQ(server.rest("POST", "rpc/check_if_user_exists_by_email", {{"p_email", "Known@Example.com"}}, bob).json(), true);
  EXPECT_EQ(server.rest("POST", "rpc/check_if_user_exists_by_email", {{"p_email", "nobody@example.com"}}, bob).json(), false);
  long status = 200;
  // Repeats until the first reply that is not 200. The cap of 10 ends the loop if no limit ever
  // applies; status is then still 200 and the check below fails.
  for (int i = 0; i < 10 && status == 200; ++i) {
    status = server.rest("POST", "rpc/check_if_user_exists_by_email", {{"p_email", "x@example.com"}}, bob).status;
  }
  EXPECT_EQ(status, 429);
  EXPECT_EQ(server.request("POST", "/rest/v1/rpc/check_if_user_exists_by_email", R"({"p_email":"a@b.c"})").status, 401);
  EXPECT_EQ(server.rest("POST", "rpc/no_such_procedure", Json::object(), alice).json()["code"], "PGRST202");
}

}  // namespace
}  // namespace devbackend::testing
