// The app's backend client against the local backend on loopback.
#include <gtest/gtest.h>

#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/supabase/auth_client.hpp"
#include "platform/supabase/functions_client.hpp"
#include "platform/supabase/functions_exception.hpp"
#include "platform/supabase/postgrest_exception.hpp"
#include "platform/supabase/postgrest_query_builder.hpp"
#include "platform/supabase/service_context.hpp"
#include "platform/supabase/storage_exception.hpp"
#include "platform/supabase/storage_file_api.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace devbackend::testing {
namespace {

using Json = nlohmann::json;
namespace sb = platform::supabase;

// Tests create several users against one server to check what each can see of the others' data.
// The loop is declared first and so destroyed last, after the server and the HTTP client.
class ClientTest : public ::testing::Test {
 protected:
  // Real time: the client talks to a real server on 127.0.0.1.
  tk::EventLoop loop;
  TestServer server;
  std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::CurlHttpClient>();

  // Copies share the same auth client and context through the pointers. Each from() or bucket()
  // call builds a new query or file object on that context.
  struct User {
    std::shared_ptr<sb::AuthClient> auth;
    std::shared_ptr<sb::ServiceContext> context;
    sb::PostgrestQueryBuilder from(std::string table) const { return sb::PostgrestQueryBuilder(context, std::move(table)); }
    sb::StorageFileApi bucket(std::string name) const { return sb::StorageClient(context).from(std::move(name)); }
  };

  template <class T>
  T await(const tk::Future<T>& future) {
    // Runs the loop until the future completes; the callbacks that complete it are delivered
    // there. An error held by the future is thrown from get() into the test.
    EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    if constexpr (std::is_void_v<T>) future.get();
    else return future.get();
  }

  // For calls that must fail. It returns a copy of the error when it is an E; an exception of
  // another type escapes and GoogleTest reports it as a failure.
  template <class E, class T>
  E awaitError(const tk::Future<T>& future) {
    EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    try {
      future.get();
    } catch (const E& error) {
      return error;
    }
    ADD_FAILURE() << "no error of the expected kind";
    // There is no E to return at this point, so throwing ends the test instead of letting it go on
    // with a made-up error.
    throw std::runtime_error("no error");
  }

  User signedIn() {
    User user;
    const std::string base = server.url("");
    // A separate preferences store for each user keeps one sign-in from replacing another's saved
    // session.
    user.auth = sb::AuthClient::create(base, kAnonKey, http, std::make_shared<tk::InMemoryPreferencesStore>());
    await(user.auth->signInAnonymously());
    // The auth client doubles as the token source, so table, file and function calls made through
    // this context act as the user just signed in.
    user.context = std::make_shared<sb::ServiceContext>(
        sb::ServiceContext{.url = base, .apiKey = kAnonKey, .http = http, .tokens = user.auth});
    return user;
  }

  // Lets pending callbacks finish while the server and the HTTP client are still alive.
  void TearDown() override { loop.runUntilIdle(); }
};

TEST_F(ClientTest, TableRoundTripsAndRowRules) {
  const User alice = signedIn();
  const User bob = signedIn();
  const auto created = await(alice.from("review_sheet_folders")
                                 .insert({{"name", "Math"}, {"color", "evian"}, {"icon_name", "folder"},
                                          {"created_by", alice.auth->currentUser()->id}})
                                 .select()
                                 .single()
                                 .execute());
  const auto id = created.data["id"];
  EXPECT_EQ(created.status, 201);

  // Naming two columns allows comparison with an exact JSON text. id.dump() writes the id just as
  // the server returned it, whatever its JSON type.
  auto listed = await(alice.from("review_sheet_folders").select("id,name").eq("id", id).isNull("deleted_at").execute());
  EXPECT_EQ(listed.data, Json::parse("[{\"id\":" + id.dump() + ",\"name\":\"Math\"}]"));
  auto updated = await(alice.from("review_sheet_folders").update({{"name", "Maths"}}).eq("id", id).select().single().execute());
  EXPECT_EQ(updated.data["name"], "Maths");

  // Rows of another user are filtered out and not reported as forbidden: read, update and delete
  // succeed with an empty list. maybeSingle() turns the same result into null.
  EXPECT_EQ(await(bob.from("review_sheet_folders").select().eq("id", id).execute()).data, Json::array());
  EXPECT_EQ(await(bob.from("review_sheet_folders").update({{"name", "mine now"}}).eq("id", id).select().execute()).data,
            Json::array());
  EXPECT_EQ(await(bob.from("review_sheet_folders").delete_().eq("id", id).select().execute()).data, Json::array());
  auto none = await(bob.from("review_sheet_folders").select().eq("id", id).maybeSingle().execute());
  EXPECT_TRUE(none.data.is_null());
  // An insert has no existing row to hide, so a foreign created_by is refused outright with 42501,
  // the SQLSTATE for insufficient privilege.
  const auto forged = awaitError<sb::PostgrestException>(
      bob.from("review_sheet_folders").insert({{"name", "x"}, {"created_by", alice.auth->currentUser()->id}}).execute());
  EXPECT_EQ(forged.code(), "42501");

  await(alice.from("review_sheet_folders").delete_().eq("id", id).execute());
  // Without a filter this lists what Alice can see, so the empty result confirms that her one
  // folder is gone.
  EXPECT_EQ(await(alice.from("review_sheet_folders").select().execute()).data, Json::array());
}

TEST_F(ClientTest, HostileValuesAndMalformedFilters) {
  const User alice = signedIn();
  // Combines characters that mean something in filter lists (comma, double quote, parentheses)
  // with ones that matter in SQL (single quote, semicolon, comment dashes). The text must come
  // back unchanged.
  const std::string hostile = R"(a,b "c" 'd' (e) ); DELETE FROM review_sheets; --)";
  // created_by is omitted, yet Alice finds the row below, so an insert without an owner still ends
  // up visible to its author.
  await(alice.from("review_sheet_folders").insert({{"name", hostile}}).execute());
  auto byEq = await(alice.from("review_sheet_folders").select("name").eq("name", hostile).execute());
  EXPECT_EQ(byEq.data, Json::array({{{"name", hostile}}}));
  // The comma inside the first value must not split it into two list entries; the result is the
  // one matching row.
  auto byIn = await(alice.from("review_sheet_folders").select("name").in("name", {hostile, "other"}).execute());
  EXPECT_EQ(byIn.data, Json::array({{{"name", hostile}}}));

  // An unknown operator is refused as a malformed query with PGRST100, before the value 1 matters.
  const auto badOperator =
      awaitError<sb::PostgrestException>(alice.from("review_sheet_folders").select().filter("id", "between", 1).execute());
  EXPECT_EQ(badOperator.code(), "PGRST100");
  // The whole text is treated as one value for the id column. It does not convert to the column's
  // type, hence 22P02.
  const auto badValue =
      awaitError<sb::PostgrestException>(alice.from("review_sheet_folders").select().eq("id", "1 or 1=1").execute());
  EXPECT_EQ(badValue.code(), "22P02");
}

TEST_F(ClientTest, StorageObjectsStayWithTheirOwner) {
  const User alice = signedIn();
  const User bob = signedIn();
  const sb::Bytes bytes{'%', 'P', 'D', 'F'};
  // The returned key starts with the bucket name, while download, remove and createSignedUrl take
  // the path without it.
  const auto key = await(alice.bucket("review-sheets").upload("files/doc-file.pdf", bytes, {.contentType = "application/pdf"}));
  EXPECT_EQ(key, "review-sheets/files/doc-file.pdf");
  EXPECT_EQ(await(alice.bucket("review-sheets").download("files/doc-file.pdf")), bytes);
  // Bob gets 404, the answer for an object that does not exist, and not a permission error.
  const auto refused = awaitError<sb::StorageException>(bob.bucket("review-sheets").download("files/doc-file.pdf"));
  EXPECT_EQ(refused.statusCode(), "404");
  // remove() returns the objects it deleted. The list is empty for Bob, and the fetch that follows
  // shows the file is still there.
  EXPECT_TRUE(await(bob.bucket("review-sheets").remove({"files/doc-file.pdf"})).empty());

  const auto address = await(alice.bucket("review-sheets").createSignedUrl("files/doc-file.pdf", 60));
  // A plain request without key or token: the signed address itself grants access.
  auto fetched = await(http->send(platform::HttpRequest{.method = "GET", .url = address}));
  EXPECT_EQ(fetched.status, 200);
  // Moves the server 120 seconds on, past the 60-second life of the address, without any waiting.
  // The same address then gives 400.
  server.clock().advance(std::chrono::seconds{120});
  EXPECT_EQ(await(http->send(platform::HttpRequest{.method = "GET", .url = address})).status, 400);
  EXPECT_EQ(await(alice.bucket("review-sheets").remove({"files/doc-file.pdf"})).size(), 1u);
}

TEST_F(ClientTest, ApiProxyThroughTheFunctionsClient) {
  const User alice = signedIn();
  sb::FunctionsClient functions(alice.context);
  // The backend's own 404 and its JSON body must pass through the proxy and reach the caller
  // inside the exception.
  const auto missing = awaitError<sb::FunctionException>(
      functions.invoke("api-proxy", {.body = Json{{"proxy_path", "/v2/nowhere"}, {"proxy_method", "GET"}}}));
  EXPECT_EQ(missing.status(), 404);
  EXPECT_EQ(missing.details()["error"], "not_found");

  const User owner = signedIn();
  // A sheet needs a folder, so the folder is created first and its id used for the sheet that the
  // event refers to.
  auto folder = await(owner.from("review_sheet_folders").insert({{"name", "F"}}).select().single().execute()).data;
  auto sheet = await(owner.from("review_sheets").insert({{"folder_id", folder["id"]}, {"name", "S"}}).select().single().execute()).data;
  sb::FunctionsClient ownerFunctions(owner.context);
  // The outer body addresses the proxy: proxy_path and proxy_method name the inner call, and
  // proxy_body is the payload it receives.
  auto accepted = await(ownerFunctions.invoke(
      "api-proxy", {.body = Json{{"proxy_path", "/v2/events/regenerate-content"}, {"proxy_method", "POST"},
                                 {"proxy_body", {{"sheet_id", sheet["id"]}}}}}));
  // ASSERT, because the next line dereferences this pointer.
  ASSERT_NE(accepted.json(), nullptr);
  EXPECT_EQ((*accepted.json())["success"], true);
}

}  // namespace
}  // namespace devbackend::testing

#include "platform/http/beast_web_socket_connector.hpp"
#include "platform/supabase/supabase_client.hpp"

namespace devbackend::testing {
namespace {

// Runs over a real web socket. It checks both that a user's own change reaches an open row stream
// and that another user's change does not.
TEST(ClientRealtime, RowStreamSeesOwnUpdatesAndNeverAnotherUsersRows) {
  tk::EventLoop loop;
  TestServer server;
  auto http = std::make_shared<platform::CurlHttpClient>();
  auto sockets = std::make_shared<platform::BeastWebSocketConnector>();
  const auto settings = sb::SupabaseSettings::make(server.url(""), kAnonKey, false).value();
  // Clients share the transports, but each gets its own preferences store and so its own session.
  const auto client = [&] {
    return std::make_unique<sb::SupabaseClient>(settings, http, sockets, std::make_shared<tk::InMemoryPreferencesStore>());
  };
  const auto await = [&](const auto& future) {
    EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    return future.get();
  };
  auto alice = client();
  auto bob = client();
  await(alice->auth().signInAnonymously());
  await(bob->auth().signInAnonymously());
  // Creates a folder and then a sheet inside it as the given user, so both users own one
  // comparable row.
  const auto sheetOf = [&](sb::SupabaseClient& owner) {
    auto folder = await(owner.from("review_sheet_folders").insert({{"name", "F"}}).select().single().execute()).data;
    return await(owner.from("review_sheets").insert({{"folder_id", folder["id"]}, {"name", "S"}}).select().single().execute()).data;
  };
  const auto mine = sheetOf(*alice);
  const auto theirs = sheetOf(*bob);

  std::vector<sb::Rows> seen;
  // Keeps each delivered snapshot and not just the latest, so that a row shown only briefly would
  // still be caught. The callback refers to `seen`, which has to outlive the subscription.
  auto subscription = alice->from("review_sheets").stream({"id"}).listen([&](const sb::Rows& rows) { seen.push_back(rows); });
  ASSERT_TRUE(loop.runUntil([&] { return !seen.empty(); }));
  // Bob's sheet already exists, so a first snapshot of one row shows that the initial read is
  // filtered too.
  ASSERT_EQ(seen.back().size(), 1u);
  // Let the channel's join complete before the writes.
  EXPECT_TRUE(loop.runUntil([&] { return alice->realtime().isConnected(); }));

  // Bob writes first. By the time Alice's rename arrives, his change has had its chance to show up
  // in her stream.
  await(bob->from("review_sheets").update({{"name", "bob's"}}).eq("id", theirs["id"]).execute());
  await(alice->from("review_sheets").update({{"name", "mine, renamed"}}).eq("id", mine["id"]).execute());
  // `seen` cannot be empty here, since the first snapshot was awaited above; that makes back()
  // valid.
  ASSERT_TRUE(loop.runUntil([&] { return seen.back().size() == 1 && seen.back()[0]["name"] == "mine, renamed"; }));
  for (const auto& rows : seen) {
    for (const auto& row : rows) EXPECT_NE(row["id"], theirs["id"]);
  }
  // Cancelled and drained before the locals go away, so that no late callback reaches a destroyed
  // client or `seen`.
  subscription.cancel();
  loop.runUntilIdle();
}

}  // namespace
}  // namespace devbackend::testing
