// Feedback, bug reports, feature votes and the support messenger against the
// local backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/features_votes_manager.hpp"
#include "app/lib/domains/shared/managers/support_manager.hpp"
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"
#include "app/lib/domains/shared/network/repositories/features_votes_repository.hpp"
#include "app/lib/domains/shared/network/repositories/feedback_repository.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/test/support/local_backend_fixture.hpp"
#include "devbackend/backend.hpp"
#include "packages/vorlix_core/recording_vorlix_core_platform.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "packages/vorlix_notifications/recording_vorlix_notifications_platform.hpp"
#include "packages/vorlix_support/recording_vorlix_support_platform.hpp"
#include "platform/plugins/recording_push_messaging.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using nlohmann::json;

// Passes requests on and counts the procedure calls among them.
class RpcCountingHttp final : public platform::HttpClient {
 public:
  // Takes a share in the wrapped client and hands each request over unchanged, so the backend sees
  // the same traffic as without the counter.
  explicit RpcCountingHttp(std::shared_ptr<platform::HttpClient> inner) : _inner(std::move(inner)) {}
  int rpcCalls = 0;
  tk::Future<platform::HttpResponse> send(platform::HttpRequest request) override {
    // Told apart by path: a call to a procedure has "/rest/v1/rpc/" in its URL, while a read or
    // insert on a table such as "/rest/v1/feedbacks" does not. The count goes up before the
    // request is sent, so a call that fails counts too.
    if (request.url.find("/rest/v1/rpc/") != std::string::npos) ++rpcCalls;
    return _inner->send(std::move(request));
  }
  tk::Future<platform::HttpStreamedResponse> sendStreamed(platform::HttpRequest request) override {
    return _inner->sendStreamed(std::move(request));
  }

 private:
  std::shared_ptr<platform::HttpClient> _inner;
};

// Compares the beginning alone, because what follows the prefix in a log line can vary. With no
// lines at all the answer is false.
bool anyLineStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

// Gives each test a backend holding two features, a client signed in anonymously, and that user's
// id. Requests of the client pass through the counter, which lets a test prove that none was made.
class SupportLocalBackendTest : public testing::LocalBackendFixture<> {
 protected:
  SupportLocalBackendTest() {
    // `counting` was initialised before this body ran, when `http` was still the fixture's plain
    // client, and wraps that one. Replacing `http` here therefore makes no loop, and it must
    // happen before makeClient() for the client to be counted.
    http = counting;
    // The store belongs to the server, so it is filled on the server's thread. A failed assertion
    // in here leaves this function alone, not the constructor around it.
    server.onServerThread([](devbackend::Backend& backend) {
      auto& store = backend.store();
      const auto& features = *store.schema().table("features_votes");
      // The rows differ on purpose. The first has a title in two languages and no description; the
      // second has a plain title, a description in German alone and no vote count. The listing
      // test relies on each of these gaps.
      for (const json& row : {json{{"id", 1}, {"title", {{"fr", "Minuteur"}, {"en", "Timer"}}}, {"votes_count", 12}},
                              json{{"id", 2}, {"title", "Dark mode"}, {"description", {{"de", "Dunkel"}}}}}) {
        auto values = store.convert(features, row);
        ASSERT_TRUE(values);
        ASSERT_TRUE(store.insert(features, *values));
      }
    });
    client = makeClient(std::make_shared<tk::InMemoryPreferencesStore>());
    await(client->auth().signInAnonymously());
    userId = client->auth().currentUser()->id;
  }

  // Finishes work still queued on the loop while the client and the other members exist.
  void TearDown() override { loop.runUntilIdle(); }

  // Every row of `table` the signed-in user can read.
  json rows(const std::string& table) {
    // Names its columns, so that the comparisons need not know about others, such as times or ids
    // set by the backend.
    return await(client->from(table).select("content,created_by,email,firstname").execute()).data;
  }

  std::shared_ptr<RpcCountingHttp> counting = std::make_shared<RpcCountingHttp>(http);
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  std::string userId;
};

TEST_F(SupportLocalBackendTest, FeedbackAndBugReportsAreInsertedAsTheirAuthor) {
  FeedbackRepository repository(client);
  // The address and first name are optional: the second call leaves both out, and the stored row
  // must then hold null for them rather than an empty text.
  EXPECT_TRUE(await(repository.createFeedback("Love it", userId, "ana@quorvel.test", "Ana")));
  EXPECT_TRUE(await(repository.createFeedback("Anonymous words", userId)));
  EXPECT_EQ(rows("feedbacks"), json::parse(R"([
      {"content":"Love it","created_by":")" +
                                           userId +
                                           R"(","email":"ana@quorvel.test","firstname":"Ana"},
      {"content":"Anonymous words","created_by":")" +
                                           userId + R"(","email":null,"firstname":null}])"));

  // The version comes first and the text second. The stored row shows where each went: "2.4.0" in
  // app_version, "It crashed" in content.
  EXPECT_TRUE(await(repository.createBugReport("2.4.0", "It crashed", "ana@quorvel.test", userId)));
  auto reports = await(client->from("bug_reports").select("content,email,created_by,app_version").execute()).data;
  EXPECT_EQ(reports, json::parse(R"([{"content":"It crashed","email":"ana@quorvel.test","created_by":")" + userId +
                                 R"(","app_version":"2.4.0"}])"));

  // Without a session the settings pass an empty author: refused, reported,
  // false.
  tk::Log::ScopedCapture log;
  EXPECT_FALSE(await(repository.createBugReport("2.4.0", "x", "", "")));
  // The signed-in user may not write under another id, so this insert is refused even though there
  // is a session.
  EXPECT_FALSE(await(repository.createFeedback("x", "someone-else")));
  EXPECT_TRUE(anyLineStartsWith(log.lines(), "((exception: "));
  // Still the two rows from the start: the refused feedback left nothing behind.
  EXPECT_EQ(rows("feedbacks").size(), 2u);
}

TEST_F(SupportLocalBackendTest, FeaturesAreListedInTheInterfaceLanguage) {
  FeaturesVotesManager manager(client);
  tk::Log::ScopedCapture log;
  const auto votes = await(manager.repository().getFeaturesVotes(tk::Locale("en")));
  ASSERT_EQ(votes.size(), 2u);
  EXPECT_EQ(votes[0].id(), 1);
  // The title stored for "fr" and "en" comes out in the language asked for.
  EXPECT_EQ(votes[0].title(), "Timer");
  // A feature stored without a description gives an empty text, not an error.
  EXPECT_EQ(votes[0].description(), "");
  EXPECT_EQ(votes[0].votesCount(), 12);
  // A title stored as plain text is used as it is, whatever the language.
  EXPECT_EQ(votes[1].title(), "Dark mode");
  EXPECT_EQ(votes[1].description(), "Dunkel");  // the only text there is
  // The second row was inserted without a count and reads as 0.
  EXPECT_EQ(votes[1].votesCount(), 0);
  EXPECT_FALSE(votes[1].isVoted());
  EXPECT_TRUE(votes[1].createdAt().has_value());
  // A successful read is logged as well, under the repository's and the method's name.
  EXPECT_TRUE(anyLineStartsWith(log.lines(), "(([SUCCESS] FeaturesVotesRepository->getFeaturesVotes : "));
}

TEST_F(SupportLocalBackendTest, VotesMoveTheCountOncePerUser) {
  FeaturesVotesRepository repository(client);
  // The count starts at 12. The first vote gives 13, the same user's second vote leaves it at 13,
  // and taking the vote back gives 12. The backend therefore remembers who voted and does not
  // simply add the delta.
  EXPECT_EQ(await(repository.adjustFeatureVoteCount(1, 1)), 13);
  EXPECT_EQ(await(repository.adjustFeatureVoteCount(1, 1)),
            13);  // already counted
  EXPECT_EQ(await(repository.adjustFeatureVoteCount(-1, 1)), 12);
  // This user has no vote on feature 2, whose count is 0, so taking one back leaves 0 and does not
  // go below it.
  EXPECT_EQ(await(repository.adjustFeatureVoteCount(-1, 2)), 0);
  EXPECT_EQ(counting->rpcCalls, 4);

  // A delta of 0 asks nothing and answers at once.
  auto none = repository.adjustFeatureVoteCount(0, 1);
  // Checked without running the loop: the future must be done on return. The unchanged count of
  // calls then shows that no request was sent.
  ASSERT_TRUE(none.isDone());
  EXPECT_EQ(none.get(), std::nullopt);
  EXPECT_EQ(counting->rpcCalls, 4);

  tk::Log::ScopedCapture log;
  // Only features 1 and 2 were inserted. The failure reaches the caller as no value and the log as
  // an error; it is not thrown.
  EXPECT_EQ(await(repository.adjustFeatureVoteCount(1, 99)),
            std::nullopt);  // no such feature
  EXPECT_TRUE(anyLineStartsWith(log.lines(), "(([ERROR] FeaturesVotesRepository->adjustFeatureVoteCount : "));
}

TEST_F(SupportLocalBackendTest, ANullOrNonNumericAnswerGivesNothing) {
  FeaturesVotesRepository repository(client);
  // The second answer is the JSON text "13", not the number 13. It must not be parsed into a
  // count, although it looks like one.
  for (const json& answer : {json(nullptr), json("13")}) {
    SCOPED_TRACE(answer.dump());
    // Registers a procedure under the name the repository calls, with a fixed answer whatever the
    // arguments. The answer is captured by copy, because the handler runs later, on the server's
    // side.
    server.onServerThread([answer](devbackend::Backend& backend) {
      backend.procedures().add(
          FeaturesVotesRepository::kAdjustProcedure,
          {{"p_feature_id", "p_delta"}, {}, true, [answer](const json&, const auto&) {
             return tl::expected<nlohmann::ordered_json, devbackend::ApiError>(nlohmann::ordered_json(answer));
           }});
    });
    EXPECT_EQ(await(repository.adjustFeatureVoteCount(1, 1)), std::nullopt);
  }
}

TEST_F(SupportLocalBackendTest, AnUnreachableBackendGivesAnEmptyList) {
  // Points at a loopback port other than the test server's, so that the connection fails. The
  // client gets its own preferences and therefore starts without the session opened by the
  // fixture.
  auto offline = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("http://127.0.0.1:9", devbackend::testing::kAnonKey, false), http,
      std::make_shared<platform::testing::FakeWebSocketConnector>(), std::make_shared<tk::InMemoryPreferencesStore>());
  tk::Log::ScopedCapture log;
  EXPECT_TRUE(await(FeaturesVotesRepository(offline).getFeaturesVotes(tk::Locale("fr"))).empty());
  // An empty list alone could also mean that there are no features; the error line shows that the
  // request failed.
  EXPECT_TRUE(anyLineStartsWith(log.lines(), "(([ERROR] FeaturesVotesRepository->getFeaturesVotes : "));
}

TEST_F(SupportLocalBackendTest, InitReportsTheSupportSdksAnswer) {
  auto support = std::make_shared<vorlix::RecordingVorlixSupportPlatform>();
  // The recording platform answers with what is set here, so it has to be set before init() runs.
  support->initResult = {.status = vorlix::VorlixInitStatus::unavailable,
                         .reason = vorlix::VorlixUnavailableReason::disabled};
  vorlix::ScopedPlatform<vorlix::VorlixSupportPlatform> sdk(support);
  tk::Log::ScopedCapture log;
  // The temporary manager lives until the end of the whole statement, and so until the awaited
  // work is done.
  await(SupportManager().init());
  EXPECT_EQ(support->initializeCalls, 1);
  EXPECT_TRUE(anyLineStartsWith(log.lines(), "Vorlix Support: VorlixInitResult(unavailable, disabled)"));
}

TEST_F(SupportLocalBackendTest, TheMessengerOpenedTwiceSendsTheAttributesOnce) {
  auto core = std::make_shared<vorlix::RecordingVorlixCorePlatform>();
  // Each scoped platform puts a recording one in place for this test. They are installed before
  // the managers that will call them.
  vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> sdkCore(core);
  vorlix::ScopedPlatform<vorlix::VorlixNotificationsPlatform> sdkNotifications(
      std::make_shared<vorlix::RecordingVorlixNotificationsPlatform>());
  auto messaging = std::make_shared<platform::plugins::RecordingPushMessaging>();
  // A token and a granted permission are both set up, so the manager has a push token to register.
  messaging->apnsToken = "apns-token";
  messaging->status = platform::plugins::PushMessaging::AuthorizationStatus::authorized;
  auto bridge = std::make_shared<VorlixManager>(
      VorlixManager::Dependencies{.client = client, .messaging = messaging});
  auto messenger = std::make_shared<vorlix::RecordingVorlixSupportPlatform>();
  vorlix::ScopedPlatform<vorlix::VorlixSupportPlatform> sdkSupport(messenger);
  SupportManager support({.vorlix = bridge});
  // The spaces around the name are deliberate: the attributes expected below hold "Ana" without
  // them.
  auto profile = await(UserRepository(client).createUserProfile({.firstName = " Ana ", .lang = "fr"}));
  ASSERT_TRUE(profile);

  // Reads the journal afresh at each call and keeps the attributes of both kinds of call that can
  // carry them, in order. Its size thus tells how often attributes were sent.
  const auto sentAttributes = [&] {
    std::vector<json> sent;
    for (const auto& call : core->journal()) {
      if (call.method == "identify" || call.method == "updateUser") sent.push_back(json(call.arguments["attributes"]));
    }
    return sent;
  };
  await(support.launchSupportSheet("settings", "fr", profile));
  // Same language and same profile as the first opening, so nothing about the user has changed and
  // the attributes must not be sent again.
  await(support.launchSupportSheet("improve_app_report_bug", "fr", profile));
  // Lets calls still queued reach the journal before they are counted.
  loop.runUntilIdle();
  EXPECT_EQ(messenger->presentMessengerCalls, 2);
  EXPECT_EQ(
      sentAttributes(),
      (std::vector<json>{{{"name", "Ana"}, {"language", "fr"}, {"customAttributes", {{"account_role", "student"}}}}}));
  // The user must be identified before anything else is sent, under the id of the session.
  EXPECT_EQ(core->journal().front().method, "identify");
  EXPECT_EQ(core->journal().front().arguments["externalId"], userId);
  // The push token goes along, each time.
  EXPECT_EQ(std::count_if(core->journal().begin(), core->journal().end(),
                          [](const auto& call) { return call.method == "registerPushToken"; }),
            3);  // after the identification, then at each opening

  // Both openings are reported, each with the source passed to launchSupportSheet: sending the
  // attributes once does not mean reporting once.
  std::vector<json> sources;
  for (const auto& call : analytics.analytics->calls()) {
    if (call.name == "support_opened") sources.push_back(json(*call.properties));
  }
  EXPECT_EQ(sources, (std::vector<json>{{{"source", "settings"}}, {{"source", "improve_app_report_bug"}}}));

  // A change in between is sent with the next opening.
  await(support.launchSupportSheet("settings", "en", profile));
  // The language went from "fr" to "en", so a second set is sent. Asserting the size first makes
  // sure back() is this new set and not the old one.
  ASSERT_EQ(sentAttributes().size(), 2u);
  EXPECT_EQ(sentAttributes().back()["language"], "en");
  EXPECT_EQ(core->journal().back().method, "registerPushToken");
}

}  // namespace
}  // namespace quorvel
