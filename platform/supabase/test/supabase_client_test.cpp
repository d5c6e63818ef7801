/*
 * Checks how backend settings are read and vetted, and how one client carries its session's token
 * into REST calls, RPCs, storage, functions and realtime channels. The client test queues an HTTP
 * answer, starts a call, then runs the fake-clock loop so that the answer is delivered. Answers
 * leave the queue in the order in which requests are sent, so they are queued in the order of the
 * calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/supabase/supabase_client.hpp"
#include "platform/supabase/test/test_support.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/testing/scoped_environment.hpp"

namespace platform::supabase {
namespace {

using tk::testing::ScopedEnvironment;

using Answer = platform::testing::FakeHttpClient::Answer;
using nlohmann::json;

TEST(SupabaseSettings, ComeFromTheEnvironmentOrAFileAndAreChecked) {
  {
    // The trailing slash must go: request paths such as "/rest/v1/..." are joined to this URL, and
    // a kept slash would double up.
    ScopedEnvironment url("QUORVEL_BACKEND_URL", "https://project.test/");
    ScopedEnvironment key("QUORVEL_ANON_KEY", "k");
    auto s = SupabaseSettings::load();
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->url, "https://project.test");
    EXPECT_EQ(s->anonKey, "k");
  }
  // The process id keeps test runs that overlap on one machine out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("quorvel-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "backend.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before load() reads it.
  std::ofstream(file) << R"({"backend_url": "http://127.0.0.1:54321", "anon_key": "local-key"})";
  {
    // Without a URL in the environment, load() turns to the file named by QUORVEL_SETTINGS_FILE.
    // Plain http is expected to pass here, for a loopback address.
    ScopedEnvironment url("QUORVEL_BACKEND_URL", nullptr);
    ScopedEnvironment settingsFile("QUORVEL_SETTINGS_FILE", file.c_str());
    auto s = SupabaseSettings::load();
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->url, "http://127.0.0.1:54321");
    EXPECT_EQ(s->anonKey, "local-key");
  }
  std::filesystem::remove_all(dir);

  EXPECT_FALSE(SupabaseSettings::make("http://project.test", "k", false));  // tokens in the clear
  // The last argument lets plain http through for a host that is refused without it.
  EXPECT_TRUE(SupabaseSettings::make("http://project.test", "k", true));
  EXPECT_FALSE(SupabaseSettings::make("ftp://project.test", "k", false));
  // A base URL with a query is refused, since a path appended to it would become part of the
  // query.
  EXPECT_FALSE(SupabaseSettings::make("https://project.test?x=1", "k", false));
  EXPECT_FALSE(SupabaseSettings::make("https://project.test", "", false));
  EXPECT_FALSE(SupabaseSettings::fromFile("/nonexistent/quorvel.json"));
  // With neither source set, load() must report an error rather than make up defaults.
  ScopedEnvironment url("QUORVEL_BACKEND_URL", nullptr);
  ScopedEnvironment settingsFile("QUORVEL_SETTINGS_FILE", nullptr);
  EXPECT_FALSE(SupabaseSettings::load());
}

// Members are built in the order written and destroyed in reverse, so the clock comes before the
// loop that uses it, and the client, which needs the fakes, comes last.
struct SupabaseClientTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<platform::testing::FakeHttpClient> http = std::make_shared<platform::testing::FakeHttpClient>();
  std::shared_ptr<platform::testing::FakeWebSocketConnector> sockets =
      std::make_shared<platform::testing::FakeWebSocketConnector>();
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // The result of make() is dereferenced unchecked; that holds because the base URL is https and
  // the key is not empty.
  SupabaseClient client{*SupabaseSettings::make(testing::kBaseUrl, "anon-key", false), http, sockets, prefs};
};

TEST_F(SupabaseClientTest, RequestsCarryTheUsersTokenOnceSignedInAndChannelsFollowTheSession) {
  http->enqueue(Answer::json(200, json::array()));
  auto before = client.from("review_sheets").select().execute();
  loop.runUntilIdle();
  // Before sign-in the anon key itself serves as the bearer token.
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer anon-key");

  http->enqueue(Answer::json(200, {{"access_token", "user-token"}, {"token_type", "bearer"}, {"expires_in", 3600},
                                   {"refresh_token", "r1"}, {"user", {{"id", "u1"}, {"is_anonymous", true}}}}));
  auto signIn = client.auth().signInAnonymously();
  loop.runUntilIdle();
  ASSERT_FALSE(signIn.hasError());

  http->enqueue(Answer::json(200, true));
  auto rpc = client.rpc("check_if_user_exists_by_email", {{"p_email", "a@b.test"}}).execute();
  loop.runUntilIdle();
  EXPECT_EQ(http->lastRequest().url, "https://project.test/rest/v1/rpc/check_if_user_exists_by_email");
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer user-token");
  // The function's answer is a bare JSON true, not an object or a list of rows.
  EXPECT_EQ(rpc.get().data, json(true));

  // The service answers with a path relative to its storage root; the client must put the base URL
  // and "/storage/v1" in front.
  http->enqueue(Answer::json(200, {{"signedURL", "/object/sign/coach-scans/img/a.jpeg?token=x"}}));
  auto url = client.storage().from("coach-scans").createSignedUrl("img/a.jpeg", 60);
  http->enqueue(Answer::json(200, json::object()));
  auto fn = client.functions().invoke("approve-qr-login", {.body = json{{"code", "c"}}});
  loop.runUntilIdle();
  EXPECT_EQ(url.get(), "https://project.test/storage/v1/object/sign/coach-scans/img/a.jpeg?token=x");
  // Both calls ran in the same pass of the loop, so this looks at whichever request was logged
  // last.
  EXPECT_EQ(http->lastRequest().headers.get("Authorization"), "Bearer user-token");

  auto channel = client.channel("sheet-1");
  channel->onPostgresChanges(PostgresChangeEvent::all, "public", "review_sheets", "id=eq.1", nullptr);
  channel->subscribe();
  loop.runUntilIdle();
  // The socket opens on a later loop turn, so the join message can be read only after the run
  // above.
  auto joins = sockets->last()->sentJson();
  ASSERT_FALSE(joins.empty());
  EXPECT_EQ(joins.back()["payload"]["access_token"], "user-token");
  client.removeChannel(channel);
  // The count drops at once, without another run of the loop.
  EXPECT_EQ(client.realtime().channelCount(), 0u);
}

}  // namespace
}  // namespace platform::supabase
