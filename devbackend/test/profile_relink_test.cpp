// A profile's uuid patched to the caller: who may take a profile row back, and what comes with it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "devbackend/test/test_server.hpp"

namespace devbackend::testing {
namespace {

using Json = nlohmann::json;

// Accounts, profiles and files are made over HTTP as a client would. The server thread is used to
// delete an account and to read an owner past the row rules.
class ProfileRelinkTest : public ::testing::Test {
 protected:
  TestServer server;
  // Raised before use, so the password accounts start at owner1 and no address repeats within a
  // test.
  int accounts = 0;

  Session passwordAccount() {
    return server.signUp("owner" + std::to_string(++accounts) + "@example.com", "owner-password");
  }

  // The Accept header asks for a single object, so the id is read without [0]. EXPECT is used
  // because the ASSERT macros return void and cannot stand in a function that returns a value.
  std::int64_t createProfile(const Session& who) {
    auto created = server.rest("POST", "user_profiles", {{"first_name", "Lou"}, {"gender", 3}}, who,
                               {"Prefer: return=representation", "Accept: application/vnd.pgrst.object+json"});
    EXPECT_EQ(created.status, 201) << created.body;
    return created.json()["id"].get<std::int64_t>();
  }

  // Stores user_profile_id in the account's own metadata, where a relink looks for the profile the
  // caller names. The id is Json so a case can send it as a number or as text. A failed ASSERT
  // leaves this helper but not the calling test.
  void claim(const Session& who, const Json& profileId) {
    auto updated = server.request("PUT", "/auth/v1/user", Json{{"data", {{"user_profile_id", profileId}}}}.dump(),
                                  who.accessToken);
    ASSERT_EQ(updated.status, 200) << updated.body;
  }

  // Deletes the login but leaves the profile row behind, still carrying the uuid of the account
  // that is gone. That is the state a relink starts from.
  void removeAccount(const Session& who) {
    server.onServerThread([&](Backend& backend) { backend.auth().removeUser(who.userId); });
  }

  Json insert(const Session& who, const std::string& table, const Json& row) {
    return server.rest("POST", table, row, who, {"Prefer: return=representation"}).json()[0];
  }

  long upload(const Session& who, const std::string& path, const std::string& bytes) {
    return server
        .request("POST", "/storage/v1/object/review-sheets/" + path, bytes, who.accessToken,
                 {"Content-Type: application/pdf"})
        .status;
  }

  Reply download(const Session& who, const std::string& path) {
    return server.request("GET", "/storage/v1/object/authenticated/review-sheets/" + path, "", who.accessToken);
  }

  // As the app asks: the row by id, its uuid set to the caller, one row back.
  Reply relink(const Session& who, const Json& profileId, const Json& body = nullptr) {
    // Without a body of its own the call sets the uuid to the caller's id. The single-object
    // Accept header turns "no row matched" into a 406; without it the reply would be an empty
    // array and a success status.
    return server.rest("PATCH", "user_profiles?id=eq." + profileId.dump(),
                       body.is_null() ? Json{{"uuid", who.userId}} : body, who,
                       {"Prefer: return=representation", "Accept: application/vnd.pgrst.object+json"});
  }

  // Read beside the row rules, as an operator would.
  std::optional<std::string> ownerOf(const std::string& table, const std::string& ownerColumn, std::int64_t id) {
    // Stays empty when no row has the id. Table and column names are spliced into the SQL because
    // a placeholder can stand for a value only. The lambda fills this local by reference, so the
    // function relies on onServerThread waiting until it has run.
    std::optional<std::string> owner;
    server.onServerThread([&](Backend& backend) {
      const auto rows = backend.store().db().query(
          "SELECT \"" + ownerColumn + "\" FROM \"" + table + "\" WHERE \"id\" = ?", {SqlValue{id}});
      if (!rows.empty()) owner = std::get<std::string>(rows.front()[0]);
    });
    return owner;
  }
};

TEST_F(ProfileRelinkTest, TheCallerTakesOnlyAProfileWhoseAccountIsGoneOrAnAnonymousOneItNames) {
  enum class Owner { gone, liveAnonymous, livePassword, caller };
  // With profile id 5, thisProfile sends 5, thisProfileAsText sends "5" and anotherProfile sends
  // 1005. The first two must count as naming the profile, the third must not.
  enum class Claim { none, thisProfile, thisProfileAsText, anotherProfile };
  struct Case {
    const char* name;
    Owner owner;
    Claim claim;
    bool callerHasProfile;
    long status;
  };
  // Read as rules: a gone owner's profile needs no claim, a live anonymous owner's needs a claim
  // naming it, a live password owner's cannot be taken, and a caller who already has a profile
  // gets no second one.
  const std::vector<Case> cases{
      {"gone owner, no claim", Owner::gone, Claim::none, false, 200},
      {"gone owner, claimed", Owner::gone, Claim::thisProfile, false, 200},
      {"anonymous owner, claimed", Owner::liveAnonymous, Claim::thisProfile, false, 200},
      {"anonymous owner, claimed as text", Owner::liveAnonymous, Claim::thisProfileAsText, false, 200},
      {"anonymous owner, not claimed", Owner::liveAnonymous, Claim::none, false, 406},
      {"anonymous owner, another profile claimed", Owner::liveAnonymous, Claim::anotherProfile, false, 406},
      {"owner with a password, not claimed", Owner::livePassword, Claim::none, false, 406},
      {"owner with a password, claimed", Owner::livePassword, Claim::thisProfile, false, 406},
      {"gone owner, caller has a profile", Owner::gone, Claim::none, true, 406},
      {"caller's own profile", Owner::caller, Claim::none, false, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session caller = server.signUpAnonymously();
    // Both gone and liveAnonymous fall through to the last branch; the gone account is deleted
    // further down.
    const Session owner = c.owner == Owner::caller         ? caller
                          : c.owner == Owner::livePassword ? passwordAccount()
                                                           : server.signUpAnonymously();
    // The profile has to be created while the owner's token still works, so the removal comes
    // after it.
    const std::int64_t id = createProfile(owner);
    if (c.owner == Owner::gone) removeAccount(owner);
    if (c.claim == Claim::thisProfile) claim(caller, id);
    if (c.claim == Claim::thisProfileAsText) claim(caller, std::to_string(id));
    if (c.claim == Claim::anotherProfile) claim(caller, id + 1000);
    if (c.callerHasProfile) createProfile(caller);

    const auto reply = relink(caller, id);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (c.status == 200) {
      EXPECT_EQ(reply.json()["id"], id);
      EXPECT_EQ(reply.json()["uuid"], caller.userId);
      EXPECT_EQ(reply.json()["first_name"], "Lou");
      EXPECT_EQ(ownerOf("user_profiles", "uuid", id), caller.userId);
    } else {
      // PGRST116 is the REST code for a single object that was asked for when the matching rows
      // were not exactly one.
      EXPECT_EQ(reply.json()["code"], "PGRST116");
      // The refusal alone would not prove that nothing was written, so the stored uuid is read
      // too. It must be the old one even when that account is gone.
      EXPECT_EQ(ownerOf("user_profiles", "uuid", id), owner.userId);
    }
  }
}

// The account behind this profile is gone, so the profile is free to take and each refusal comes
// from the request itself.
TEST_F(ProfileRelinkTest, CallsThatNameNoProfileOrNoCallerAreRefused) {
  const Session caller = server.signUpAnonymously();
  const Session lost = server.signUpAnonymously();
  const std::int64_t id = createProfile(lost);
  removeAccount(lost);

  // No profile has this id, as the test creates just one.
  EXPECT_EQ(relink(caller, id + 1).status, 406);
  // Only the uuid, and only to the caller.
  EXPECT_EQ(relink(caller, id, {{"uuid", caller.userId}, {"first_name", "Mia"}}).status, 406);
  // An extra column beside the uuid gives 406, as if no row matched, while a uuid that is not the
  // caller's gives 403.
  EXPECT_EQ(relink(caller, id, {{"uuid", lost.userId}}).status, 403);
  // Sent without relink(), which needs a session: an empty token means there is no caller at all.
  EXPECT_EQ(server.request("PATCH", "/rest/v1/user_profiles?id=eq." + std::to_string(id),
                           Json{{"uuid", caller.userId}}.dump(), "")
                .status,
            401);
  EXPECT_EQ(ownerOf("user_profiles", "uuid", id), lost.userId);
}

TEST_F(ProfileRelinkTest, TheOldAccountsRowsAndFilesFollowTheProfile) {
  const Session lost = server.signUpAnonymously();
  const std::int64_t profileId = createProfile(lost);
  const Json folder = insert(lost, "review_sheet_folders", {{"name", "Maths"}});
  const Json sheet = insert(lost, "review_sheets", {{"folder_id", folder["id"]}, {"name", "Fractions"}});
  // Rows and file must be in place before the account is removed, since creating them needs its
  // token.
  ASSERT_EQ(upload(lost, "files/lost-file.pdf", "%PDF-1"), 200);
  // Someone else's rows and files stay theirs.
  const Session other = server.signUpAnonymously();
  const Json otherSheet = insert(other, "review_sheets", {{"name", "Other"}});
  ASSERT_EQ(upload(other, "files/other-file.pdf", "%PDF-2"), 200);
  removeAccount(lost);
  // Five minutes pass so that a relink touching updated_at would store a different time. Without
  // the step the equality check below could pass by chance.
  server.clock().advance(std::chrono::minutes(5));

  const Session device = server.signUpAnonymously();
  ASSERT_EQ(relink(device, profileId).status, 200);

  const auto sheets = server.rest("GET", "review_sheets?select=id,folder_id,updated_at", nullptr, device).json();
  // The new device has made no sheets, so exactly one row means the lost account's sheet came over
  // and the other user's did not.
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]["id"], sheet["id"]);
  EXPECT_EQ(sheets[0]["folder_id"], folder["id"]);
  // Changing hands is not an edit: the sheet keeps its place among the recent ones.
  EXPECT_EQ(sheets[0]["updated_at"], sheet["updated_at"]);
  // The folder has to move as well, or the sheet's unchanged folder_id would point at a folder its
  // new owner cannot read.
  EXPECT_EQ(server.rest("GET", "review_sheet_folders?select=id", nullptr, device).json(),
            Json::array({{{"id", folder["id"]}}}));
  EXPECT_EQ(download(device, "files/lost-file.pdf").body, "%PDF-1");

  // Read past the row rules, because from the device's side a sheet still owned by someone else
  // and a deleted one look alike.
  EXPECT_EQ(ownerOf("review_sheets", "created_by", otherSheet["id"].get<std::int64_t>()), other.userId);
  EXPECT_EQ(download(device, "files/other-file.pdf").status, 404);
}

}  // namespace
}  // namespace devbackend::testing
