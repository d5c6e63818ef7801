/*
 * Checks how backend calls made through VorlixCore::client() behave against an HTTP server on this
 * machine. The fixture installs one LocalVorlixCore whose client maker wraps a real curl client; a
 * test configures the app key, fetches the client, sends a request and runs the loop until the
 * future finishes. The receiver then shows what arrived. The installed core, the application and
 * the defaults are shared by the whole process, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include "platform/http/curl_http_client.hpp"
#include "platform/sdk_core/http_client_api.hpp"
#include "platform/sdk_core/local_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/scoped_environment.hpp"

namespace vorlix::native {
namespace {

using platform::testing::LocalHttpReceiver;
using tk::testing::awaitDone;

// The host's core with a real HTTP client, its backend a local receiver.
class ClientApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ios::UIApplication::shared().reset();
    ios::StandardDefaults::standard().reset();
    // mkdtemp rewrites the six X's in place, so it needs a writable string, and it gives each test
    // a folder of its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_client_XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    core = std::make_shared<LocalVorlixCore>(dir, clock, HttpClientApi::maker(http));
    VorlixCore::install(core);
  }
  void TearDown() override {
    // Both the installed reference and the fixture's own are dropped before the folder is removed,
    // so the core isn't left working on a deleted folder.
    VorlixCore::install(nullptr);
    core.reset();
    std::filesystem::remove_all(dir);
    ios::UIApplication::shared().reset();
    ios::StandardDefaults::standard().reset();
  }

  // The error a finished call failed with; none when it succeeded.
  template <class T>
  std::optional<ClientApiError> errorOf(const tk::Future<T>& call) {
    // On a finished future get() rethrows the error. An exception of another type is not caught
    // here and fails the test, which is what holds failures to ClientApiError.
    EXPECT_TRUE(loop.runUntil([&] { return call.isDone(); }));
    try {
      call.get();
    } catch (const ClientApiError& e) {
      return e;
    }
    return std::nullopt;
  }

  // The order of these members matters: the loop is built on the clock and the backend address
  // comes from the receiver, so both must be declared first.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  LocalHttpReceiver receiver;
  // The added slash checks that address and path are joined without doubling it: the receiver must
  // still see "/api/x".
  tk::testing::ScopedEnvironment backend{"QUORVEL_VORLIX_BACKEND_URL", (receiver.baseUrl() + "/").c_str()};
  std::shared_ptr<platform::CurlHttpClient> http = std::make_shared<platform::CurlHttpClient>();
  std::filesystem::path dir;
  std::shared_ptr<LocalVorlixCore> core;
};

TEST_F(ClientApiTest, AbsentUntilTheCoreIsConfigured) {
  EXPECT_EQ(VorlixCore::client(), nullptr) << "no app key yet";
  core->configure("app-key");
  EXPECT_NE(VorlixCore::client(), nullptr);
  {
    tk::testing::ScopedEnvironment noBackend{"QUORVEL_VORLIX_BACKEND_URL", nullptr};
    // The same configured core loses its client once the address is gone, so the address must be
    // looked up at the call, not fixed when the core is built.
    EXPECT_EQ(VorlixCore::client(), nullptr);
  }
  LocalVorlixCore withoutHttp(dir, clock);
  withoutHttp.configure("app-key");
  EXPECT_EQ(withoutHttp.client(), nullptr) << "a core without a client maker has no backend client";
}

TEST_F(ClientApiTest, RequestsCarryTheCoreTokenAndJson) {
  core->configure("app-key");
  receiver.script("/api/x", {{200, R"([{"a":1}])"}});
  const auto client = VorlixCore::client();
  ASSERT_NE(client, nullptr);

  EXPECT_EQ(awaitDone(loop, client->request("/api/x", "GET", std::nullopt, {{"X-Extra", "1"}})), R"([{"a":1}])");
  awaitDone(loop, client->requestVoid("/api/y", "POST", R"({"b":2})", {}));

  const auto requests = receiver.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/x");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer app-key");
  EXPECT_EQ(requests[0].header("x-extra"), "1");
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/api/y");
  EXPECT_EQ(requests[1].header("authorization"), "Bearer app-key");
  EXPECT_EQ(requests[1].header("content-type"), "application/json");
  EXPECT_EQ(requests[1].body, R"({"b":2})");
}

TEST_F(ClientApiTest, EveryFailureIsAClientApiError) {
  core->configure("app-key");
  const auto client = VorlixCore::client();
  struct Case {
    const char* name;
    LocalHttpReceiver::Answer answer;
    int status;
    const char* messagePart;
  };
  // The backend's own message is expected when the body has one. "nope" isn't JSON, so the text
  // names the HTTP status instead, and with an empty body it still names the method and path.
  const std::vector<Case> cases{
      {"server error with the backend's message", {500, R"({"message":"database down"})"}, 500, "database down"},
      {"refused", {401, "nope"}, 401, "HTTP 401"},
      {"not found", {404, ""}, 404, "GET /api/fail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    receiver.script("/api/fail", {c.answer});
    // The answer is scripted for the path without its query, and the query carries a marker word
    // that must not turn up in the error text.
    const auto error = errorOf(client->request("/api/fail?key=secret", "GET", std::nullopt, {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), c.status);
    EXPECT_NE(error->message().find(c.messagePart), std::string::npos) << error->message();
    EXPECT_EQ(error->message().find("secret"), std::string::npos) << "the query stays out of messages";
  }
}

TEST_F(ClientApiTest, NoAnswerAndRefusedInputFailWithoutStatus) {
  core->configure("app-key");
  const auto client = VorlixCore::client();
  const auto before = receiver.requests().size();
  // A line break in a header value could add another header, and Authorization is taken by the
  // core's token, so both are refused before sending. Status 0 means there was no HTTP answer.
  for (const auto& headers : std::vector<ClientApi::Headers>{{{"X-Evil", "a\r\nInjected: 1"}},
                                                             {{"Authorization", "Bearer other"}}}) {
    const auto error = errorOf(client->request("/api/x", "GET", std::nullopt, headers));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 0);
  }
  const auto badMethod = errorOf(client->request("/api/x", "DELETE", std::nullopt, {}));
  ASSERT_TRUE(badMethod);
  EXPECT_EQ(receiver.requests().size(), before) << "nothing refused is sent";

  // A receiver that has come and gone leaves a port number on which nothing is expected to listen,
  // so the connection fails without an answer.
  int port = 0;
  {
    LocalHttpReceiver gone;
    port = gone.port();
  }
  tk::testing::ScopedEnvironment closed{"QUORVEL_VORLIX_BACKEND_URL",
                                        ("http://127.0.0.1:" + std::to_string(port)).c_str()};
  // Fetched again here, so that the client is asked for while the closed address is set.
  const auto noAnswer = errorOf(VorlixCore::client()->request("/api/x", "GET", std::nullopt, {}));
  ASSERT_TRUE(noAnswer);
  EXPECT_EQ(noAnswer->status(), 0);
}

}  // namespace
}  // namespace vorlix::native
